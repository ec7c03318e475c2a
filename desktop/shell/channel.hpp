// The command channel between the page and the core. The page posts
// {cmd, args}; a shell facility (the updater) answers its own names, every
// other call goes to the command dispatcher. Store commands are answered one at
// a time and in the order they arrived: a call that arrives while another runs
// (for example while a file dialog's nested main loop is open) waits in a queue
// and starts only after the running one has answered. Calls also wait until
// the setup step has opened the channel.
//
// Single-threaded: submit and every reply happen on the main thread. No GTK
// here; the web view glue turns replies into the page's promise results.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_value.hpp"
#include "desktop/commands/dispatch.hpp"

namespace quorvel::shell {

struct ChannelReply {
  bool ok = false;
  // ok: the result as compact JSON text; else the error text for the page.
  std::string text;
};

using Respond = std::function<void(ChannelReply)>;

// A facility of the shell that answers some command names itself.
class ShellFacility {
 public:
  virtual ~ShellFacility() = default;
  // True when `name` is one of the facility's; it then calls `respond` exactly
  // once on the main thread, possibly later.
  virtual bool handle(std::string_view name, const json::Value& args, Respond respond) = 0;
};

class CommandChannel {
 public:
  using Dispatcher =
      std::function<std::optional<commands::Answer>(const commands::Env&, const commands::Call&)>;

  CommandChannel(Dispatcher dispatcher, FileDialogs* dialogs);

  void add_facility(ShellFacility* facility) { facilities_.push_back(facility); }
  // The state the setup step registers; commands see null before.
  void register_state(AppState* state) { env_.state = state; }
  // Starts answering calls (those that arrived before included).
  void open();

  // One message from the page: the JSON text of {cmd, args}. `bytes_payload`
  // marks arguments that arrived as raw bytes rather than a JSON object.
  void submit(std::string_view message_json, bool bytes_payload, Respond respond);

 private:
  struct Pending {
    std::string name;
    json::Value args;
    bool bytes_payload;
    Respond respond;
  };
  void drain();
  void run(Pending& call);

  Dispatcher dispatcher_;
  commands::Env env_;
  std::vector<ShellFacility*> facilities_;
  std::deque<Pending> queue_;
  bool open_ = false;
  bool running_ = false;
};

// An answer's JSON text as it crosses into the page: every character beyond
// ASCII written as a \u escape (two for one beyond U+FFFF), so that the web
// view holds and copies the text at one byte per character instead of two. It
// parses to the same value; the text is unchanged when it is ASCII already.
// Bytes that are no well-formed UTF-8 stay as they are.
std::string ascii_json(std::string text);

// The text the page gets for a message that is not {cmd: <text>, args: ...}.
inline constexpr const char* kMalformedMessageText = "Ungültige Nachricht an die App.";

}  // namespace quorvel::shell
