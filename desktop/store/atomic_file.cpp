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
#include "common/temp_files.hpp"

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

// The name of the temporary files made here: ".quorvel-<identifier>.tmp".
constexpr std::string_view kTempPrefix = ".quorvel-";
constexpr std::string_view kTempSuffix = ".tmp";

bool is_own_temp_name(std::string_view name) {
  if (name.size() != kTempPrefix.size() + 36 + kTempSuffix.size()) return false;
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return false;
  if (name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) return false;
  return is_random_identifier(name.substr(kTempPrefix.size(), 36));
}

// The file being written under a name of its own beside the target: in the
// same folder, so that the rename stays within one file system, and created
// exclusively, so that nothing else is ever overwritten. It is held against
// the sweep of stale temporary files while it is written, and removed again
// unless it was renamed to the target.
class TempBeside {
 public:
  explicit TempBeside(const fs::path& target)
      : target_(target), folder_(target.parent_path().empty() ? fs::path(".") : target.parent_path()),
        file_(folder_ / (std::string(kTempPrefix) + new_id() + std::string(kTempSuffix))) {}

  // A new file of mode 0600, whatever the umask.
  int create_private() {
    return file_.create([&] { return create_private_file(file_.path()); });
  }

  // The replaced file's mode, else the mode the umask gives a new file. The
  // mode is set before any byte is written, so content never sits in a file
  // more open than the one it replaces.
  int create_like_target() {
    struct stat st {};
    bool replaces = ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (int err = file_.create([&] {
          return ::open(file_.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        replaces ? 0600 : 0666);
        })) {
      return err;
    }
    if (replaces && ::fchmod(file_.fd(), st.st_mode & 07777) != 0) return errno;
    return 0;
  }

  int fd() const { return file_.fd(); }

  // Pushes the content to the disk, closes the file and renames it to the
  // target; 0 or errno.
  int commit(const FileSteps& steps) {
    if (steps.fsync(file_.fd()) != 0) return errno;
    // A failed close can mean lost data on some file systems; it counts.
    if (int err = file_.close_for_writing()) return err;
    if (int err = file_.rename_to(target_, steps.rename)) return err;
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
  HeldTempFile file_;
};

// The file that `target` finally names: `target` itself, or, when it is a
// symbolic link, the end of its chain of links, which need not exist yet.
// Replacing that file rather than the link keeps the link in place. A chain
// longer than the system would follow, a circle included, is ELOOP.
Result<fs::path> final_target(const fs::path& target) {
  // The system's own bound on links followed while resolving one path.
  constexpr int kMaxLinks = 40;
  fs::path at = target;
  for (int followed = 0;; ++followed) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT) return at;  // a new file, or the end of a dangling link
      return fail_errno(errno);
    }
    if (!S_ISLNK(st.st_mode)) return at;
    if (followed == kMaxLinks) return fail_errno(ELOOP);
    std::error_code ec;
    fs::path next = fs::read_symlink(at, ec);
    if (ec) return fail_errno(ec.value());
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
}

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
  QV_TRY(fs::path file, final_target(target));
  // The rename would put a file in the place of a pipe, a device or a
  // socket just as well, and a failing rename onto a folder would come only
  // after a temporary file was made beside it.
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(kNotARegularFileText);
  TempBeside temp(file);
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

void remove_stale_temp_files(const fs::path& folder) { remove_stale_files(folder, is_own_temp_name); }

}  // namespace quorvel
