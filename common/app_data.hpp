// The root folder under which both programs keep their files.
//
// On Windows that is the folder LOCALAPPDATA names. A Linux desktop session has
// no such variable, and neither has a process that Chrome starts, so here the
// root falls back to $XDG_DATA_HOME and then to $HOME/.local/share. Only when
// none of these is set is the root unknown ("LOCALAPPDATA fehlt"). An empty
// variable counts as unset: it would put the files into the working folder.
#pragma once

#include <filesystem>

#include "common/result.hpp"

namespace quorvel {

inline constexpr const char* kMissingAppDataText = "LOCALAPPDATA fehlt";

// The root folder (not created here).
Result<std::filesystem::path> local_app_data();

// <root>/Kontavista, the program folder of both programs (not created here).
Result<std::filesystem::path> program_folder();

}  // namespace quorvel
