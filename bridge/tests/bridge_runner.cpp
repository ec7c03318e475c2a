/*
 * Drives the built program as a child process over three pipes. The parent writes the input
 * pieces, then closes or keeps standard input. It polls standard output and error until both reach
 * their end or the time-out kills the child. It then waits for the child and drains what the
 * program left in its input pipe. The remaining functions are small file and framing helpers for
 * the tests.
 */
#include "bridge_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvel::bridge::testing {
namespace {

// A safety net against a program that hangs; no test depends on timing.
constexpr int kGiveUpMillis = 20'000;

void pause_briefly() {
  // Gives the program the chance to read each piece on its own.
  timespec ts{0, 5'000'000};
  nanosleep(&ts, nullptr);
}

void write_piece(int fd, const std::string& piece) {
  std::size_t done = 0;
  while (done < piece.size()) {
    ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the program has stopped reading; what it did is what counts
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

// 300 gives 2C 01 00 00, lowest byte first.
std::string le32(std::uint32_t n) {
  std::string out(4, '\0');
  for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(k)] = static_cast<char>((n >> (8 * k)) & 0xFF);
  return out;
}

std::string frame(const std::string& message) { return le32(static_cast<std::uint32_t>(message.size())) + message; }

BridgeRun run_bridge(const BridgeStart& start) {
  // A write into a pipe that nobody reads then fails with EPIPE inside write_piece instead of
  // killing the test process.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // All ends close on exec; the copies that dup2 places on 0, 1 and 2 do not carry the flag, so
  // the child keeps only those.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");

  std::vector<std::string> argv_text{DRAFTRELAY_PATH};
  argv_text.insert(argv_text.end(), start.args.begin(), start.args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = start.env;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With the parent's write ends closed, reading these pipes reaches its end once the child is
  // gone.
  close(out[1]);
  close(err[1]);
  // The child's writes to standard output then fail, as with a browser that has gone away.
  if (start.close_output) close(out[0]);

  for (std::size_t k = 0; k < start.input.size(); ++k) {
    if (k) pause_briefly();
    write_piece(in[1], start.input[k]);
  }
  // This is the end of input the program sees; kept open, the program can only stop by itself or
  // through the time-out.
  if (!start.keep_input_open) close(in[1]);

  BridgeRun run;
  std::vector<pollfd> fds;
  if (!start.close_output) fds.push_back({out[0], POLLIN, 0});
  fds.push_back({err[0], POLLIN, 0});
  bool gave_up = false;
  while (!fds.empty()) {
    int ready = poll(fds.data(), fds.size(), kGiveUpMillis);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      gave_up = true;
      kill(pid, SIGKILL);
      break;
    }
    for (auto it = fds.begin(); it != fds.end();) {
      if (it->revents == 0) {
        ++it;
        continue;
      }
      char buf[4096];
      // Zero or an error means the stream is finished, so its descriptor is closed and dropped
      // from the poll set.
      ssize_t n = read(it->fd, buf, sizeof buf);
      if (n > 0) {
        (it->fd == err[0] ? run.err : run.out).append(buf, static_cast<std::size_t>(n));
        it->revents = 0;
        ++it;
      } else {
        close(it->fd);
        it = fds.erase(it);
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exited = !gave_up && WIFEXITED(status);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

  // The parent held in[0] open all along, so unread bytes stay in the pipe; closing the write end
  // first lets the loop below stop at the empty pipe instead of blocking.
  if (start.keep_input_open) close(in[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(in[0], buf, sizeof buf)) > 0) run.left_unread.append(buf, static_cast<std::size_t>(n));
  close(in[0]);
  return run;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "draftrelay-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvel::bridge::testing
