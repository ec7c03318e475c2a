// Check and download-and-install of updates for the page, off the main thread.
#include "desktop/shell/update_commands.hpp"

#include <chrono>
#include <mutex>
#include <thread>

#include "common/json_writer.hpp"

namespace quorvel::shell {

// Kept behind a shared_ptr that every worker thread and posted task captures, so these fields
// outlive the UpdateCommands object while work is still running. Worker threads only call
// hooks.post; the other fields are read and written only in handle or inside tasks run through
// post.
struct UpdateCommands::Shared {
  Hooks hooks;
  std::optional<update::Updater> updater;          // main thread only
  // Set by the last check that reached an answer; a check that found no update empties it, so a
  // following install fails with "no update found".
  std::optional<update::ReleaseDescription> found;  // main thread only
  // Set before the install thread starts and cleared in its final posted task, so a second install
  // request in between is refused.
  bool installing = false;                          // main thread only
};

namespace {

constexpr const char* kNoUpdaterText = "Die Update-Funktion ist nicht eingerichtet.";

}  // namespace

std::string found_update_json(const update::ReleaseDescription& release, const std::string& current_version) {
  json::Writer w;
  w.begin_object();
  w.key("version");
  w.string(release.version);
  w.key("currentVersion");
  w.string(current_version);
  w.key("body");
  w.string(release.notes);
  w.key("date");
  w.string(release.date);
  w.end_object();
  return w.take();
}

// A Started event without a length leaves out contentLength; a Progress event without a length
// reports 0.
std::string download_event_json(const update::DownloadEvent& event) {
  json::Writer w;
  w.begin_object();
  w.key("event");
  switch (event.kind) {
    case update::DownloadEvent::Kind::Started:
      w.string("Started");
      if (event.length) {
        w.key("contentLength");
        w.unsigned_integer(*event.length);
      }
      break;
    case update::DownloadEvent::Kind::Progress:
      w.string("Progress");
      w.key("chunkLength");
      w.unsigned_integer(event.length.value_or(0));
      break;
    case update::DownloadEvent::Kind::Finished:
      w.string("Finished");
      break;
  }
  w.end_object();
  return w.take();
}

UpdateCommands::UpdateCommands(Hooks hooks) : shared_(std::make_shared<Shared>()) {
  shared_->hooks = std::move(hooks);
}

UpdateCommands::~UpdateCommands() = default;

void UpdateCommands::register_updater(update::Updater updater) { shared_->updater = std::move(updater); }

bool UpdateCommands::handle(std::string_view name, const json::Value& args, Respond respond) {
  if (name != kUpdateCheckCommand && name != kUpdateInstallCommand) return false;
  std::shared_ptr<Shared> shared = shared_;
  if (!shared->updater) {
    respond({false, kNoUpdaterText});
    return true;
  }
  // A copy of the registered updater, so each worker thread uses its own value, not the optional
  // inside Shared.
  const update::Updater updater = *shared->updater;

  if (name == kUpdateCheckCommand) {
    std::chrono::milliseconds timeout{10000};
    if (const json::Value* t = args.find("timeout")) {
      // Only a positive unsigned integer counts, capped at 120000: 500000 gives 120000 ms, while
      // 0, a negative number or a string keeps the 10000 ms default.
      if (t->type() == json::Value::Type::Unsigned && t->as_unsigned() > 0)
        timeout = std::chrono::milliseconds(std::min<std::uint64_t>(t->as_unsigned(), 120000));
    }
    std::thread([shared, updater, timeout, respond = std::move(respond)]() mutable {
      auto result = updater.check(timeout);
      // The result moves into a task on the main thread, so `found` is written only there.
      shared->hooks.post([shared, result = std::move(result), respond = std::move(respond),
                          current = updater.settings().current_version]() mutable {
        if (!result) {
          respond({false, result.error()});
          return;
        }
        // A check that reached an answer replaces what the last one found.
        shared->found = *result;
        respond({true, *result ? found_update_json(**result, current) : "null"});
      });
    }).detach();
    return true;
  }

  // Checked before `found`, so a running install is reported even while a release is still stored.
  if (shared->installing) {
    respond({false, "Ein Update wird bereits installiert."});
    return true;
  }
  if (!shared->found) {
    respond({false, "Es wurde kein Update gefunden."});
    return true;
  }
  bool restart = true;
  if (const json::Value* r = args.find("restart"); r != nullptr && r->type() == json::Value::Type::Bool)
    restart = r->as_bool();
  shared->installing = true;
  // The release is copied from `found` when the install starts, so a later check that changes
  // `found` does not affect this download.
  std::thread([shared, updater, release = *shared->found, restart, respond = std::move(respond)]() mutable {
    // The progress callback runs on the worker thread; each event is turned into JSON there and
    // then posted to the main thread.
    Status done = updater.download_and_install(release, [&](const update::DownloadEvent& event) {
      shared->hooks.post([shared, detail = download_event_json(event)] { shared->hooks.emit_event(detail); });
    });
    shared->hooks.post([shared, done = std::move(done), restart, respond = std::move(respond)]() mutable {
      // Cleared before either answer, so the page may retry after a failure.
      shared->installing = false;
      if (!done) {
        respond({false, done.error()});
        return;
      }
      respond({true, "null"});
      // The restart happens only after a successful answer has been sent, and only when the page
      // asked for it and a restart hook exists.
      if (restart && shared->hooks.restart) shared->hooks.restart();
    });
  }).detach();
  return true;
}

}  // namespace quorvel::shell
