// The helper program second_window (built beside the store's tests) as a real
// other process on the same books, for the tests that need one.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvel::testing {

// The helper program started with `args`: its standard output is read line by
// line, its standard input stays open until finish().
class SecondWindow {
 public:
  explicit SecondWindow(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    std::vector<std::string> argv_text = {SECOND_WINDOW_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = ::fdopen(out[0], "r");
  }
  SecondWindow(const SecondWindow&) = delete;
  SecondWindow& operator=(const SecondWindow&) = delete;
  ~SecondWindow() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      finish();
    }
    if (from_child_) std::fclose(from_child_);
  }

  // The next line it wrote, without its line break; "" at the end.
  std::string line() {
    std::string text;
    for (int c; (c = std::fgetc(from_child_)) != EOF && c != '\n';) text.push_back(static_cast<char>(c));
    return text;
  }

  // Closes its standard input, sends `signal` unless 0, and waits for its
  // end: its exit code, or -1 when it did not exit by itself.
  int finish(int signal = 0) {
    if (to_child_ >= 0) ::close(to_child_);
    to_child_ = -1;
    if (pid_ <= 0) return -1;
    if (signal != 0) ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  FILE* from_child_ = nullptr;
};

// Runs the helper program to its end and answers its first line.
inline std::string run_second_window(const std::vector<std::string>& args) {
  SecondWindow window(args);
  std::string first = window.line();
  EXPECT_EQ(window.finish(), 0) << args[0];
  return first;
}

}  // namespace quorvel::testing
