/*
 * Loops over read and write until the whole count has moved, retrying calls that a signal
 * interrupted and turning any other error into the system's text.
 */
#include "bridge/io.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quorvel::bridge {

std::string system_text(int err) { return std::system_category().message(err); }

Status read_exact(int fd, char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = ::read(fd, buf + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(system_text(errno));
    }
    // Read returning 0 is end of input; with 10 bytes wanted and 6 read, this reports the
    // shortfall instead of returning partial data.
    if (got == 0) return fail("unexpected end of file");
    done += static_cast<std::size_t>(got);
  }
  return {};
}

Status write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail(system_text(errno));
    }
    done += static_cast<std::size_t>(put);
  }
  return {};
}

}  // namespace quorvel::bridge
