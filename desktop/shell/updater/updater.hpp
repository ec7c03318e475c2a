// The update facility: looks for a newer release at the endpoint, downloads
// its package with progress events, verifies the package's minisign signature
// against the configured public key, with the version and platform that the
// signature's trusted comment binds it to, and only then replaces the program
// file.
// Runs on any thread; holds no GTK state.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "desktop/shell/updater/minisign.hpp"
#include "desktop/shell/updater/release.hpp"

namespace quorvel::update {

// Opens every text of an update that was refused because it could not be
// trusted (signature, signed comment, version, platform), as opposed to one
// that failed on the way (network, disk). The page shows such texts as they are.
inline constexpr const char* kUpdateRefused = "Das Update wurde abgelehnt: ";

struct UpdaterSettings {
  std::string endpoint;
  std::string public_key;  // base64 of a minisign public-key file
  std::string current_version;
  std::string platform;
  std::filesystem::path program;  // the file an update replaces
  std::uint64_t max_package_bytes = 0;
  std::string ca_file;  // extra trust anchors; set only by tests
};

struct DownloadEvent {
  enum class Kind { Started, Progress, Finished };
  Kind kind;
  // Started: the announced total, when known. Progress: the chunk's length.
  std::optional<std::uint64_t> length;
};

class Updater {
 public:
  // Fails when the public key cannot be read or the endpoint is not HTTPS.
  static Result<Updater> create(UpdaterSettings settings);

  const UpdaterSettings& settings() const { return settings_; }

  // The newer release, nullopt when none is published, or the failure's text
  // (unreachable, time-out, invalid description).
  Result<std::optional<ReleaseDescription>> check(std::chrono::milliseconds timeout) const;

  // Downloads, verifies and installs `release`; the program file is untouched
  // unless every check passed: the signature has minisign's hashed form "ED"
  // (a legacy "Ed" one is refused before the download), names the configured
  // key, its trusted comment is signed and binds the package to the release's
  // version (newer than the running one) and to this platform, and it
  // verifies over the downloaded package. A refusal's text opens with
  // kUpdateRefused.
  Status download_and_install(const ReleaseDescription& release,
                              const std::function<void(const DownloadEvent&)>& on_event) const;

 private:
  Updater(UpdaterSettings settings, MinisignPublicKey key) : settings_(std::move(settings)), key_(key) {}
  UpdaterSettings settings_;
  MinisignPublicKey key_;
};

}  // namespace quorvel::update
