// Atomic replacement of the program file and the restart into the new file.
#include "desktop/shell/updater/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace quorvel::update {
namespace {

// Reads errno when called, so it must run right after the failing call, before close or unlink can
// change errno.
std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

Status replace_program_file(const std::filesystem::path& program, std::string_view bytes) {
  struct stat original {};
  if (::stat(program.c_str(), &original) != 0) return fail(os_error("Programmdatei nicht lesbar"));

  // The temporary file sits in the program's own directory, so the rename stays on one filesystem
  // and replaces the file in a single step. mkstemp fills in the XXXXXX.
  std::string temp = (program.parent_path() / ("." + program.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(os_error("Update kann nicht geschrieben werden"));
  // The error text is built first, so it keeps the errno of the failing call before close and
  // unlink run.
  auto abandon = [&](const std::string& what) {
    ErrorText error = fail(os_error(what));
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };

  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // The loop handles partial writes and retries on EINTR. A write that returns 0 counts as a
    // failure, so the loop cannot spin.
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("Update kann nicht geschrieben werden");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // mkstemp creates the file with mode 0600, so the original's permission bits, execute included,
  // are copied over.
  if (::fchmod(fd, original.st_mode & 07777) != 0) return abandon("Rechte des Updates nicht setzbar");
  // The data is flushed before the rename, so after a crash the program's name never points to a
  // partly written file.
  if (::fsync(fd) != 0) return abandon("Update kann nicht gesichert werden");
  if (::close(fd) != 0) {
    ErrorText error = fail(os_error("Update kann nicht gesichert werden"));
    ::unlink(temp.c_str());
    return error;
  }
  // If the rename fails, the original file stays as it was and the temporary file is removed.
  if (::rename(temp.c_str(), program.c_str()) != 0) {
    ErrorText error = fail(os_error("Programmdatei kann nicht ersetzt werden"));
    ::unlink(temp.c_str());
    return error;
  }
  // Make the rename itself durable.
  int dir = ::open(program.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened or synced does not fail the update; the replacement is
  // already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<std::filesystem::path> current_program_file() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("Programmdatei nicht auffindbar: " + ec.message());
  return self;
}

// execv replaces the running process and returns only on failure. The new program gets its path as
// its only argument and keeps the current environment.
Status restart_program(const std::filesystem::path& program) {
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  ::execv(path.c_str(), argv);
  return fail(os_error("Neustart fehlgeschlagen"));
}

}  // namespace quorvel::update
