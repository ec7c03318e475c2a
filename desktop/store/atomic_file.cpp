// Temporary file, fsync, rename, fsync of the folder; see atomic_file.hpp.
#include "desktop/store/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "common/ids.hpp"
#include "common/private_files.hpp"

namespace quorvel {
namespace fs = std::filesystem;

namespace {

// Every byte of `bytes`, across partial writes and interruptions; 0 or errno.
int write_all(int fd, std::string_view bytes, const FileSteps& steps) {
  while (!bytes.empty()) {
    ssize_t n = steps.write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The file being written under a name of its own beside the target: in the
// same folder, so that the rename stays within one file system, and created
// exclusively, so that nothing else is ever overwritten. Removed again unless
// it was renamed to the target.
class TempBeside {
 public:
  explicit TempBeside(const fs::path& target)
      : target_(target), folder_(target.parent_path().empty() ? fs::path(".") : target.parent_path()),
        path_(folder_ / (".quorvel-" + new_id() + ".tmp")) {}
  TempBeside(const TempBeside&) = delete;
  TempBeside& operator=(const TempBeside&) = delete;
  ~TempBeside() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  // A new file of mode 0600, whatever the umask.
  int create_private() {
    fd_ = create_private_file(path_);
    return fd_ < 0 ? errno : 0;
  }

  // The replaced file's mode, else the mode the umask gives a new file. The
  // mode is set before any byte is written, so content never sits in a file
  // more open than the one it replaces.
  int create_like_target() {
    struct stat st {};
    bool replaces = ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd_ < 0) return errno;
    if (replaces && ::fchmod(fd_, st.st_mode & 07777) != 0) return errno;
    return 0;
  }

  int fd() const { return fd_; }

  // Pushes the content to the disk, closes the file and renames it to the
  // target; 0 or errno.
  int commit(const FileSteps& steps) {
    if (steps.fsync(fd_) != 0) return errno;
    int closed = ::close(fd_);
    fd_ = -1;
    // A failed close can mean lost data on some file systems; it counts.
    if (closed != 0) return errno;
    if (steps.rename(path_.c_str(), target_.c_str()) != 0) return errno;
    renamed_ = true;
    // Makes the rename itself durable. The new file is whole under its name
    // already, so a folder that cannot be synced is no reason to fail: after a
    // crash the name holds either the whole new file or what it held before.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
    return 0;
  }

 private:
  fs::path target_;
  fs::path folder_;
  fs::path path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Copies everything `in` holds into `out`; 0 or errno.
int copy_all(int in, int out, const FileSteps& steps) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (int err = write_all(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)), steps)) return err;
  }
}

}  // namespace

Status replace_file_contents(const fs::path& target, std::string_view bytes, const FileSteps& steps) {
  TempBeside temp(target);
  if (int err = temp.create_like_target()) return fail_errno(err);
  if (int err = write_all(temp.fd(), bytes, steps)) return fail_errno(err);
  if (int err = temp.commit(steps)) return fail_errno(err);
  return {};
}

Status copy_file_whole(const fs::path& source, const fs::path& target, const FileSteps& steps) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail_errno(errno);
  struct CloseIn {
    int fd;
    ~CloseIn() { ::close(fd); }
  } close_in{in};
  TempBeside temp(target);
  if (int err = temp.create_private()) return fail_errno(err);
  if (int err = copy_all(in, temp.fd(), steps)) return fail_errno(err);
  if (int err = temp.commit(steps)) return fail_errno(err);
  return {};
}

Status write_private_file_whole(const fs::path& target, const std::function<Result<std::string_view>()>& next_piece,
                                const FileSteps& steps) {
  TempBeside temp(target);
  if (int err = temp.create_private()) return fail_errno(err);
  for (;;) {
    QV_TRY(std::string_view piece, next_piece());
    if (piece.empty()) break;
    if (int err = write_all(temp.fd(), piece, steps)) return fail_errno(err);
  }
  if (int err = temp.commit(steps)) return fail_errno(err);
  return {};
}

}  // namespace quorvel
