// The desktop program's start: `run` builds the application (file dialogs,
// command channel, fixed context), opens the window "main" and then runs the
// setup step before the page's first command is answered.
#pragma once

#include <memory>

#include "common/result.hpp"
#include "desktop/shell/channel.hpp"
#include "desktop/shell/gtk_file_dialogs.hpp"
#include "desktop/shell/update_commands.hpp"

namespace quorvel {
struct AppState;
}

namespace quorvel::shell {

// The application being started, as the setup step sees it.
class App {
 public:
  virtual ~App() = default;
  // The update settings of the fixed context (endpoint, public key, version).
  virtual const update::UpdaterSettings& updater_settings() const = 0;
  // Registers the update facility; fails with the facility's error.
  virtual Status register_updater(update::Updater updater) = 0;
  // Hands the application state to the command channel.
  virtual void manage(std::unique_ptr<AppState> state) = 0;
};

// The setup step: registers the update facility with the configured public
// key, opens the database and registers the application state. Its failure
// text ends the start.
Status setup_app(App& app);

// Builds and runs the application; answers the process exit code.
int run();

}  // namespace quorvel::shell
