// Temporary files: the name under which a program writes a file before it
// renames it to its real name, and the removal of such files that a killed or
// failed run left behind. A writer holds an exclusive lock (flock) on its
// temporary file from just after creating it until it has renamed or removed
// it; the sweep removes a file only while it holds that lock itself. So a
// file that a running copy of either program is still writing is never
// removed, however long the write takes, and a killed writer's lock ends with
// its process.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace quorvel {

// One temporary file from its creation until it is renamed or removed.
class HeldTempFile {
 public:
  explicit HeldTempFile(std::filesystem::path path) : path_(std::move(path)) {}
  HeldTempFile(const HeldTempFile&) = delete;
  HeldTempFile& operator=(const HeldTempFile&) = delete;
  // Removes the file unless it was renamed, then lets go of the hold.
  ~HeldTempFile();

  // Creates the file with `create`, which makes it under path() and answers a
  // new descriptor open for writing, or -1 with errno. Answers 0 or errno. On
  // a file system without locks the file is written unheld, and no sweep
  // removes it there either.
  int create(const std::function<int()>& create);

  const std::filesystem::path& path() const { return path_; }
  // The descriptor to write through, until close_for_writing.
  int fd() const { return fd_; }

  // Closes the descriptor written through; 0 or errno. The hold stays.
  int close_for_writing();

  // Renames the file to `target`; 0 or errno.
  int rename_to(const std::filesystem::path& target, int (*rename)(const char*, const char*));

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  int hold_ = -1;  // a second descriptor of the same open file: the lock lives as long as it does
  bool made_ = false;
  bool renamed_ = false;
};

// Removes from `folder` each regular file whose name `is_ours` accepts and
// that no writer holds. Links, folders and other entries with such a name
// stay. Cannot fail: a missing folder, or a file that cannot be looked at or
// removed, is left for the next sweep.
void remove_stale_files(const std::filesystem::path& folder, bool (*is_ours)(std::string_view name));

}  // namespace quorvel
