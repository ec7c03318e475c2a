// Test support for faults that only the operating system can cause: a limit
// on file sizes that fails or ends a writer halfway, and a second process held
// in the middle of its work. Header-only, for the tests of both programs.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <stdexcept>

namespace quorvel::testing {

// What a write past a FileSizeLimit does to its writer.
enum class PastTheLimit { Fails, EndsTheProcess };

// Files may grow to at most `bytes` while it lives, in this process and in the
// programs it starts, whoever runs the test. A larger write fails with EFBIG,
// as on a full disk, or ends the writer in the middle of that write (SIGXFSZ),
// as a kill would, without a core file.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes, PastTheLimit past = PastTheLimit::Fails) {
    old_handler_ = std::signal(SIGXFSZ, past == PastTheLimit::Fails ? SIG_IGN : SIG_DFL);
    getrlimit(RLIMIT_FSIZE, &old_size_);
    getrlimit(RLIMIT_CORE, &old_core_);
    rlimit size = old_size_;
    size.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &size);
    rlimit core = old_core_;
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_size_);
    setrlimit(RLIMIT_CORE, &old_core_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_size_{}, old_core_{};
  void (*old_handler_)(int);
};

// A child process held in the middle of its work. `body` runs in a fork of
// this process and calls PausedChild::pause() where it is to wait; the
// constructor returns once the child has got there, and finish() lets it go
// on. A child not finished is killed when this ends.
class PausedChild {
 public:
  // `body`'s answer is the child's success.
  explicit PausedChild(const std::function<bool()>& body) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ready_fd() = ready[1];
      go_fd() = go[0];
      ::_exit(body() ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c;
    bool arrived = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!arrived) {
      ::close(go_);
      ::waitpid(pid_, nullptr, 0);
      throw std::runtime_error("the child ended before it paused");
    }
  }
  ~PausedChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(go_);
  }
  PausedChild(const PausedChild&) = delete;
  PausedChild& operator=(const PausedChild&) = delete;

  // In the child: tells the test it has arrived and waits until it may go on.
  static void pause() {
    char c = 'r';
    (void)::write(ready_fd(), &c, 1);
    (void)::read(go_fd(), &c, 1);
  }

  // Lets the child go on and waits for it; true when its body succeeded.
  bool finish() {
    char c = 'g';
    (void)::write(go_, &c, 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  static int& ready_fd() {
    static int fd = -1;
    return fd;
  }
  static int& go_fd() {
    static int fd = -1;
    return fd;
  }

  pid_t pid_ = -1;
  int go_ = -1;
};

}  // namespace quorvel::testing
