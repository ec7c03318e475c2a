// Temporary file, fsync, rename; see atomic_file.hpp.
#include "desktop/store/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/ids.hpp"

namespace quorvel {
namespace fs = std::filesystem;

namespace {

ErrorText system_text(int err) { return fail(std::generic_category().message(err)); }

// Every byte of `bytes`, across partial writes and interruptions.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

Status replace_file_contents(const fs::path& target, std::string_view bytes) {
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // Beside the target, so that the rename stays within one file system; a name
  // of its own, created exclusively, so that nothing else is ever overwritten.
  fs::path temp = folder / (".quorvel-" + new_id() + ".tmp");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return system_text(errno);

  auto abandon = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return system_text(err);
  };
  if (int err = write_all(fd, bytes)) return abandon(err);
  if (::fsync(fd) != 0) return abandon(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(errno);

  // Makes the rename itself durable. The new content is already in place, so a
  // folder that cannot be synced is no reason to report a failure.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace quorvel
