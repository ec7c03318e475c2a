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

// The release key signs, together with each package, a trusted comment of
// exactly this form (single spaces, nothing before or after):
//
//   kontavista <version> <platform>
//
// the program's name, the release's version as its description names it, and
// the platform entry the package is for, such as "linux-x86_64". It binds the
// signed package to one version and one platform, so no endpoint can offer an
// older package as a newer version, or one platform's package to another.
// scripts/sign-release.sh writes it.
inline constexpr std::string_view kReleaseCommentProgram = "kontavista";

struct SignedRelease {
  std::string version;
  std::string platform;
};

// Reads a trusted comment of that form; anything else fails with a German text.
Result<SignedRelease> parse_release_comment(std::string_view comment);

// Succeeds only when `comment` has that form, names the version of `release`,
// which must be newer than `current_version`, and names `platform`. The
// caller has checked that the release key signed the comment.
Status check_release_comment(std::string_view comment, const ReleaseDescription& release,
                             std::string_view current_version, std::string_view platform);

// Reads the endpoint's answer for `platform`; fails on anything malformed.
Result<ReleaseDescription> parse_release(std::string_view json_text, std::string_view platform);

// What a check finds: the release when it is newer than `current_version` and
// has a package for this platform, else nullopt. An unreadable version fails.
Result<std::optional<ReleaseDescription>> newer_release(ReleaseDescription release,
                                                        std::string_view current_version);

}  // namespace quorvel::update
