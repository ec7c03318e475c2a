// Held temporary files and the sweep of stale ones; see temp_files.hpp.
#include "common/temp_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace quorvel {
namespace fs = std::filesystem;

namespace {

int lock(int fd, int how) {
  int r;
  do {
    r = ::flock(fd, how);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

// Removes the entry `name` of `dir` if it is a regular file and its lock can
// be taken now. The entry is looked at without following a link and opened
// without blocking, so that a fifo or a device under such a name cannot stall
// the sweep or be set off; it is removed only while it is still the file that
// was locked.
void remove_unless_held(int dir, const char* name) {
  struct stat named {};
  if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return;
  int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat locked {};
  if (lock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
      ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == locked.st_dev &&
      named.st_ino == locked.st_ino) {
    (void)::unlinkat(dir, name, 0);
  }
  ::close(fd);
}

}  // namespace

HeldTempFile::~HeldTempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (made_ && !renamed_) ::unlink(path_.c_str());
  if (hold_ >= 0) ::close(hold_);
}

int HeldTempFile::create(const std::function<int()>& create) {
  // A sweep that opened the new file before the lock below was taken may have
  // removed it meanwhile; the file is then made again under the same name.
  // Sweeps are brief and rare, so a few attempts are plenty.
  for (int attempt = 0; attempt < 3; ++attempt) {
    fd_ = create();
    if (fd_ < 0) return errno;
    made_ = true;
    if (lock(fd_, LOCK_EX) != 0) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_nlink > 0) {
      hold_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
      if (hold_ < 0) return errno;
      return 0;
    }
    ::close(fd_);
    fd_ = -1;
    made_ = false;
  }
  return ENOENT;
}

int HeldTempFile::close_for_writing() {
  int closed = ::close(fd_);
  fd_ = -1;
  return closed == 0 ? 0 : errno;
}

int HeldTempFile::rename_to(const fs::path& target, int (*rename)(const char*, const char*)) {
  if (rename(path_.c_str(), target.c_str()) != 0) return errno;
  renamed_ = true;
  return 0;
}

void remove_stale_files(const fs::path& folder, bool (*is_ours)(std::string_view name)) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  // The names are gathered first: entries removed while a folder is being
  // read may make the reading skip others.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(listing)) {
    if (is_ours(entry->d_name)) names.emplace_back(entry->d_name);
  }
  for (const std::string& name : names) remove_unless_held(::dirfd(listing), name.c_str());
  ::closedir(listing);
}

}  // namespace quorvel
