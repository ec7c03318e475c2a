// Runs kontavista-invoke as a child process on a temporary data folder and
// talks to it line by line, as the page's test server and scripts do.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace quorvel::testing {

// One command line as kontavista-invoke reads it; `args` is the JSON argument object.
inline std::string call(const std::string& cmd, const std::string& args = "{}") {
  return R"({"cmd":")" + cmd + R"(","args":)" + args + "}";
}

// A fresh folder under the system's temporary folder (or under `base`),
// removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::random_device rd;
    path_ = base / ("quorvel-invoke-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class Driver {
 public:
  explicit Driver(const std::filesystem::path& local_app_data) {
    int in[2], out[2];
    // Not inherited by other drivers started later: a child that held this
    // one's input open would keep it from ever seeing its end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      if (kv.rfind("LOCALAPPDATA=", 0) == 0) continue;
      env_text.push_back(kv);
    }
    env_text.push_back("LOCALAPPDATA=" + local_app_data.string());
    std::vector<char*> envp;
    for (auto& kv : env_text) envp.push_back(kv.data());
    envp.push_back(nullptr);
    std::string program = KONTAVISTA_INVOKE_PATH;
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
      throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~Driver() {
    if (to_) fclose(to_);
    if (from_) fclose(from_);
    if (pid_ > 0) {
      int status;
      waitpid(pid_, &status, 0);
    }
  }

  // Sends one line and answers the reply line ("" when the driver ended).
  std::string call(const std::string& line) {
    send(line);
    return read_line();
  }
  void send(const std::string& line) {
    std::fputs(line.c_str(), to_);
    std::fputc('\n', to_);
    std::fflush(to_);
  }
  std::string read_line() {
    std::string out;
    int c;
    while ((c = std::fgetc(from_)) != EOF && c != '\n') out.push_back(static_cast<char>(c));
    return out;
  }
  void kill_hard() {
    ::kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

}  // namespace quorvel::testing
