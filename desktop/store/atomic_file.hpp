// Replacing a file's whole content so that it is never seen half written: the
// exports write into a new file beside the target, push it to the disk and
// rename it over the target. A full disk or any other write failure therefore
// leaves an earlier file of the same name exactly as it was.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"

namespace quorvel {

// Writes `bytes` as the new content of `target`, creating it or replacing an
// existing file in one rename. On failure the system's message text is
// answered, the temporary file is removed and `target` is untouched.
Status replace_file_contents(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quorvel
