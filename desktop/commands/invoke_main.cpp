// kontavista-invoke: the command surface on standard input and output, over the
// same database and dispatcher as the desktop program, for integration tests,
// the page's browser tests and scripting.
//
// Each input line is one JSON object {"cmd": <name>, "args": <value>} and is
// answered by one line {"ok": <result>} or {"err": <text>}. A line
// {"dialog": <path or null>} queues the answer of the next file dialog (null:
// the user cancels) and is not answered.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "common/json_value.hpp"
#include "desktop/commands/dispatch.hpp"
#include "desktop/commands/scripted_dialogs.hpp"
#include "desktop/store/database.hpp"

using namespace quorvel;

namespace {

std::string error_line(std::string_view text) {
  std::string out = R"({"err":)";
  json::append_escaped(out, text);
  out += "}";
  return out;
}

std::string handle(const std::string& line, commands::Env& env, ScriptedFileDialogs& dialogs) {
  auto parsed = json::parse_value(line, json::Source::FileBytes);
  if (!parsed.ok()) return error_line(parsed.error());
  const json::Value& request = *parsed;
  if (const json::Value* dialog = request.find("dialog")) {
    if (dialog->is_null()) dialogs.queue(std::nullopt);
    else if (dialog->is_string()) dialogs.queue(std::filesystem::path(dialog->as_string()));
    else return error_line("dialog must be a path or null");
    return {};
  }
  const json::Value* cmd = request.find("cmd");
  if (cmd == nullptr || !cmd->is_string()) return error_line("a line needs \"cmd\" with the command name");
  static const json::Value no_args = json::Value::object({});
  const json::Value* args = request.find("args");
  auto answer = commands::dispatch_command(env, commands::Call{cmd->as_string(), args ? *args : no_args});
  if (!answer) return error_line(commands::not_found_text(cmd->as_string()));
  if (!answer->ok) return error_line(answer->text);
  return R"({"ok":)" + answer->text + "}";
}

}  // namespace

int main() {
  auto db = open_database();
  if (!db.ok()) {
    std::fprintf(stderr, "%s\n", db.error().c_str());
    return 1;
  }
  auto state = std::make_unique<AppState>(std::move(db).value());
  ScriptedFileDialogs dialogs;
  commands::Env env{state.get(), &dialogs};

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty() || line == "\r") continue;
    std::string out = handle(line, env, dialogs);
    if (out.empty()) continue;
    std::cout << out << '\n' << std::flush;
  }
  return 0;
}
