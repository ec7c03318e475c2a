// Writing one draft into the inbox so that the desktop program never sees it
// half written: the compact JSON goes into "<id>.tmp", which is then renamed
// to "<id>.json" in the same folder.
#pragma once

#include <filesystem>

#include "common/draft.hpp"
#include "common/result.hpp"

namespace quorvel::bridge {

// Creates the inbox with its missing parents (new folders 0700), writes the
// draft into a new 0600 file and renames it, then removes the ".tmp" files
// that earlier starts left behind and no running start still writes.
// Fails with the system's text; the ".tmp" file of a failed write or rename
// is removed again.
Status write_draft_file(const std::filesystem::path& inbox, const Draft& draft);

}  // namespace quorvel::bridge
