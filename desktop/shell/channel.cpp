// Routing and ordering of the page's command calls.
#include "desktop/shell/channel.hpp"

#include <algorithm>
#include <utility>

#include "common/text.hpp"

namespace quorvel::shell {

CommandChannel::CommandChannel(Dispatcher dispatcher, FileDialogs* dialogs) : dispatcher_(std::move(dispatcher)) {
  env_.dialogs = dialogs;
}

void CommandChannel::open() {
  open_ = true;
  drain();
}

void CommandChannel::submit(std::string_view message_json, bool bytes_payload, Respond respond) {
  Result<json::Value> message = json::parse_value(message_json);
  const json::Value* cmd = message ? message->find("cmd") : nullptr;
  if (cmd == nullptr || !cmd->is_string()) {
    respond({false, kMalformedMessageText});
    return;
  }
  const json::Value* args = message->find("args");
  Pending call{cmd->as_string(), args != nullptr ? *args : json::Value::object({}), bytes_payload,
               std::move(respond)};

  // The shell's own facilities touch no store state and may take long (a
  // download), so they neither wait for nor hold up the store's queue.
  for (ShellFacility* facility : facilities_)
    if (facility->handle(call.name, call.args, call.respond)) return;

  queue_.push_back(std::move(call));
  drain();
}

void CommandChannel::drain() {
  // A call that arrives from a nested main loop only queues; the outer drain
  // answers it after the running call.
  if (!open_ || running_) return;
  running_ = true;
  while (!queue_.empty()) {
    Pending call = std::move(queue_.front());
    queue_.pop_front();
    run(call);
  }
  running_ = false;
}

void CommandChannel::run(Pending& call) {
  commands::Call request{call.name, call.args, call.bytes_payload};
  std::optional<commands::Answer> answer = dispatcher_(env_, request);
  if (!answer) {
    call.respond({false, commands::not_found_text(call.name)});
    return;
  }
  call.respond({answer->ok, std::move(answer->text)});
}

std::string ascii_json(std::string text) {
  auto beyond_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  if (std::none_of(text.begin(), text.end(), beyond_ascii)) return text;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  auto escape = [&](char32_t unit) {
    char esc[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                   kHex[unit & 0xF]};
    out.append(esc, 6);
  };
  // Only texts hold such bytes in the writer's JSON, so each escape lands
  // inside a string. The ASCII between two of them is copied as one run.
  for (std::size_t i = 0; i < text.size();) {
    if (!beyond_ascii(text[i])) {
      auto run_end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), beyond_ascii);
      std::size_t end = static_cast<std::size_t>(run_end - text.begin());
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    Utf8Step step = decode_utf8(text, i);
    if (!step.valid) {
      out.append(text, i, step.len);
    } else if (step.cp < 0x10000) {
      escape(step.cp);
    } else {
      char32_t v = step.cp - 0x10000;
      escape(0xD800 + (v >> 10));
      escape(0xDC00 + (v & 0x3FF));
    }
    i += step.len;
  }
  return out;
}

}  // namespace quorvel::shell
