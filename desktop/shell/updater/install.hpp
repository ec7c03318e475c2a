// Replacing the program file with a verified package, and restarting it.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"

namespace quorvel::update {

// Writes `bytes` to a temporary file beside `program` with the program's
// permissions, flushes it to disk and renames it over `program`, so the path
// holds either the old or the new program, never a partial one. On failure the
// temporary file is removed and `program` is untouched.
Status replace_program_file(const std::filesystem::path& program, std::string_view bytes);

// The running program's own file.
Result<std::filesystem::path> current_program_file();

// Replaces the process with a fresh start of `program`; returns only on failure.
Status restart_program(const std::filesystem::path& program);

}  // namespace quorvel::update
