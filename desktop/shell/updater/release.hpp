// The release description that the update endpoint publishes:
//
//   {"version": "0.3.0", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64 of the .minisig file>"}}}
//
// `notes` and `pub_date` may be absent; the platform entry of this build is
// required only when the version is newer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorvel::update {

struct ReleaseDescription {
  std::string version;
  std::string notes;
  std::string date;
  // Empty when the description has no package for the platform.
  std::string url;
  std::string signature;  // the signature file's text (decoded)
};

// Reads the endpoint's answer for `platform`; fails on anything malformed.
Result<ReleaseDescription> parse_release(std::string_view json_text, std::string_view platform);

// What a check finds: the release when it is newer than `current_version` and
// has a package for this platform, else nullopt. An unreadable version fails.
Result<std::optional<ReleaseDescription>> newer_release(ReleaseDescription release,
                                                        std::string_view current_version);

}  // namespace quorvel::update
