// HTTPS downloads for the updater with libcurl: TLS verification on, HTTPS as
// the only protocol also across redirects, a size cap, and progress callbacks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace quorvel::update {

// A transfer without a whole-transfer limit (the package download) gives up
// once it has received less than kLowSpeedBytesPerSecond for kLowSpeedWindow:
// a server that only trickles would otherwise hold the installation for as
// long as it likes (at a few bytes a second the size cap is years away). A
// line that still moves a few KiB a second (a throttled mobile plan) gets
// through.
inline constexpr long kLowSpeedBytesPerSecond = 2048;
inline constexpr std::chrono::seconds kLowSpeedWindow{30};
inline constexpr std::chrono::seconds kConnectLimit{30};

struct FetchOptions {
  // Whole transfer limit; zero means none, and then the low-speed bound above
  // and the connect limit hold instead.
  std::chrono::milliseconds timeout{0};
  std::uint64_t max_bytes = 0;
  // Extra trust anchors (PEM file). Empty in the program; tests point it at
  // their own authority.
  std::string ca_file;
  // Once, before the first chunk, with the announced length when known.
  std::function<void(std::optional<std::uint64_t>)> on_started;
  // After each chunk, with its length.
  std::function<void(std::uint64_t)> on_chunk;
};

// The body of a successful (2xx) GET of `url`, or the failure's text.
Result<std::string> fetch(const std::string& url, const FetchOptions& options);

}  // namespace quorvel::update
