// Version numbers of releases ("MAJOR.MINOR.PATCH", optionally "-pre.release"
// and "+build") and their order, so that only a newer release is offered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::update {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // empty for a release
};

// nullopt for any text outside that form, a leading "v" or "V" included.
std::optional<Version> parse_version(std::string_view text);

// <0, 0 or >0 by release precedence; build metadata does not count.
int compare_versions(const Version& a, const Version& b);

}  // namespace quorvel::update
