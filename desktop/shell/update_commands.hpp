// The update facility as the page reaches it over the command channel:
//
//   "update_check"                {timeout?: ms (default 10000)}
//        -> null, or {"version", "currentVersion", "body", "date"}
//   "update_download_and_install" {restart?: bool (default true)}
//        -> null once installed; installs only the release the last check found.
//
// While a download runs, the page receives its progress as window events
// "quorvel-update" whose detail is {"event":"Started","contentLength":n} (the
// member absent when the length is unknown), {"event":"Progress","chunkLength":n}
// and {"event":"Finished"}.
//
// The network work runs on a thread of its own; answers and events are posted
// back to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/shell/channel.hpp"
#include "desktop/shell/updater/updater.hpp"

namespace quorvel::shell {

inline constexpr const char* kUpdateCheckCommand = "update_check";
inline constexpr const char* kUpdateInstallCommand = "update_download_and_install";

class UpdateCommands : public ShellFacility {
 public:
  struct Hooks {
    // Runs `task` on the main thread.
    std::function<void(std::function<void()>)> post;
    // Hands one event (compact JSON of the detail) to the page.
    std::function<void(const std::string&)> emit_event;
    // Restarts into the installed program (after the answer has gone out).
    std::function<void()> restart;
  };

  explicit UpdateCommands(Hooks hooks);
  ~UpdateCommands() override;

  // Registered by the setup step; until then both commands fail.
  void register_updater(update::Updater updater);

  bool handle(std::string_view name, const json::Value& args, Respond respond) override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// The JSON the page receives for a found release.
std::string found_update_json(const update::ReleaseDescription& release, const std::string& current_version);
// The detail of a download event.
std::string download_event_json(const update::DownloadEvent& event);

}  // namespace quorvel::shell
