// Folders and files that hold a person's books (purchase prices, buyers'
// notes, profit) belong to that person alone. Both programs create them
// through these two functions: a new folder gets mode 0700 and a new file
// mode 0600, whatever the umask. Whatever already exists keeps the mode the
// user gave it; nothing here changes the mode of an existing folder or file.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "common/result.hpp"

namespace quorvel {

inline constexpr mode_t kPrivateFolderMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;

// Creates `folder` with every missing parent; each folder made here gets
// kPrivateFolderMode. An existing folder, or a link to one, is no error and is
// left as it is. Fails with the system's message text.
Status create_private_folders(const std::filesystem::path& folder);

// Creates `file` exclusively (never through a link, never over anything that
// is already there) with kPrivateFileMode and answers its descriptor, open for
// writing. On failure it answers -1 with errno set, EEXIST when the name is
// taken; nothing is left behind then.
int create_private_file(const std::filesystem::path& file);

}  // namespace quorvel
