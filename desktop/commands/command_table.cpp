// The commands of the user interface, one row each: name, parameters in fetch
// order, body. The bodies live with the store operations they call.
#include "desktop/commands/command_surface.hpp"

namespace quorvel::commands {
namespace {

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"updater_configured", {}, [](const Args&) -> Result<std::string> { return json_bool(true); }},
  };
  return table;
}

}  // namespace

std::optional<Answer> dispatch_command(const Env& env, const Call& call) {
  return dispatch(command_table(), env, call);
}

}  // namespace quorvel::commands
