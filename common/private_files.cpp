// Private folders and files; see private_files.hpp.
#include "common/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorvel {
namespace fs = std::filesystem;

namespace {

// Sets the mode of the folder this call has just made. mkdir's mode passes
// through the umask, which may have taken the owner's own bits; the folder is
// opened without following links so that nothing swapped in under its name
// is changed instead.
int settle_new_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if ((st.st_mode & 07777) != kPrivateFolderMode && ::fchmod(fd, kPrivateFolderMode) != 0) {
    err = errno;
  }
  ::close(fd);
  return err;
}

}  // namespace

Status create_private_folders(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  fs::path partial;
  for (const fs::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), kPrivateFolderMode) == 0) {
      if (int err = settle_new_folder(partial)) return fail_errno(err);
      continue;
    }
    int err = errno;
    if (err != EEXIST) return fail_errno(err);
    if (::stat(partial.c_str(), &st) != 0) return fail_errno(errno);
    if (!S_ISDIR(st.st_mode)) return fail_errno(ENOTDIR);
  }
  return {};
}

int create_private_file(const fs::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
  if (fd < 0) return -1;
  // The umask may have taken bits from the mode above; the file is new and
  // ours, so its mode is set exactly.
  if (::fchmod(fd, kPrivateFileMode) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(file.c_str());
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace quorvel
