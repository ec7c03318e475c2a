// The command surface: a call (command name plus JSON argument object) in, the
// arguments fetched by key in the command's fetch order and decoded by kind,
// the body run to its end, and one answer out: the result as JSON text, or an
// error text that the page receives unchanged as the call's rejection.
//
// The shell owns the transport; it hands every call whose name is not one of
// its own facilities to dispatch_command, and answers "Command <name> not
// found" itself when dispatch_command does not know the name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json_value.hpp"

namespace quorvel {

struct AppState;
class FileDialogs;

namespace commands {

// What the shell passes along with a call: the registered application state
// (null until the setup step has registered it) and the file-dialog facility
// (the "application handle" of the dialog commands; always available).
struct Env {
  AppState* state = nullptr;
  FileDialogs* dialogs = nullptr;
};

struct Call {
  std::string_view name;
  // The argument object. Any other JSON value counts as an object without keys.
  const json::Value& args;
  // The page sent raw bytes instead of a JSON object.
  bool bytes_payload = false;
};

struct Answer {
  bool ok = false;
  // ok: the compact JSON text of the result (null included); else the error text.
  std::string text;
};

// The answer to the call, or nullopt when the name is none of the commands.
std::optional<Answer> dispatch_command(const Env& env, const Call& call);

// "Command <name> not found": the shell's rejection of an unknown name.
std::string not_found_text(std::string_view name);

}  // namespace commands
}  // namespace quorvel
