// Writing a file so that it is whole or absent: the bytes go into a new file
// beside the target, are pushed to the disk, and the file is renamed to the
// target's name, after which the folder is pushed to the disk too. A full
// disk or any other failure removes the temporary file and leaves the target's
// name exactly as it was: an earlier file there stays untouched, and no new
// file appears under it. A temporary file that a killed run left behind is
// removed by remove_stale_temp_files in the folders the program owns.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "common/result.hpp"

namespace quorvel {

// The calls of a write that fail for reasons outside the program (a full
// disk, a failing device, a vanished folder). The system's own by default;
// tests put in one that fails at a chosen step as those would.
struct FileSteps {
  ssize_t (*write)(int fd, const void* bytes, std::size_t size) = ::write;
  int (*fsync)(int fd) = ::fsync;
  int (*rename)(const char* from, const char* to) = ::rename;
};

inline constexpr const char* kNotARegularFileText = "Export nicht möglich: Ziel ist keine reguläre Datei";

// Writes `bytes` as the new content of `target`, creating it or replacing an
// existing file in one rename. A replaced file's mode carries over to the new
// one; a new file gets the mode the umask gives. When `target` is a symbolic
// link, the file at the end of its chain of links is written that way instead
// (created when the link dangles) and the link stays; a circle of links fails
// with the system's text for ELOOP. Only a regular file is ever replaced: when
// something else is there (a folder, a pipe, a device, a socket), the answer
// is kNotARegularFileText and nothing is made, renamed or removed. On any
// other failure the system's message text is answered and `target` is
// untouched.
Status replace_file_contents(const std::filesystem::path& target, std::string_view bytes,
                             const FileSteps& steps = {});

// Copies `source` byte for byte to `target`, which is created 0600 whatever
// the umask (a file of that name would be replaced). On failure the system's
// message text is answered and nothing is left under `target`'s name.
Status copy_file_whole(const std::filesystem::path& source, const std::filesystem::path& target,
                       const FileSteps& steps = {});

// Writes the pieces that `next_piece` answers, until it answers an empty one,
// into `target`, which is created 0600 whatever the umask (a file of that name
// would be replaced). A failing `next_piece` ends the write with its text, any
// other failure with the system's; either way nothing is left under `target`'s
// name.
Status write_private_file_whole(const std::filesystem::path& target,
                                const std::function<Result<std::string_view>()>& next_piece,
                                const FileSteps& steps = {});

// Removes from `folder` the temporary files that the functions above
// made and that no running writer still holds: those of a run that was
// killed. Nothing else is touched. Cannot fail; a missing folder is nothing
// to do.
void remove_stale_temp_files(const std::filesystem::path& folder);

}  // namespace quorvel
