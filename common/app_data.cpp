/*
 * Finds the root data folder from environment variables. Off Windows it falls back through two
 * more variables. program_folder appends the fixed program subfolder to that root.
 */
#include "common/app_data.hpp"

#include <cstdlib>
#include <string>

namespace quorvel {
namespace {

// A set but empty variable reads as unset, so an empty value never becomes a relative empty path.
const char* non_empty_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

}  // namespace

Result<std::filesystem::path> local_app_data() {
  if (const char* v = non_empty_env("LOCALAPPDATA")) return std::filesystem::path(v);
#ifndef _WIN32
  if (const char* v = non_empty_env("XDG_DATA_HOME")) return std::filesystem::path(v);
  if (const char* v = non_empty_env("HOME")) return std::filesystem::path(v) / ".local" / "share";
#endif
  return fail(kMissingAppDataText);
}

Result<std::filesystem::path> program_folder() {
  QV_TRY(auto root, local_app_data());
  return root / "Kontavista";
}

}  // namespace quorvel
