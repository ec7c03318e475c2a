// Starts the built draftrelay the way Chrome does: a child process with its
// standard input and output on pipes, the message written in pieces, and both
// output streams and the exit status collected byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::bridge::testing {

struct BridgeRun {
  bool exited = false;      // ended by exit, not by a signal or the time-out
  int exit_code = -1;
  std::string out;          // standard output
  std::string err;          // standard error
  std::string left_unread;  // input the program did not read (keep_input_open)
};

struct BridgeStart {
  std::vector<std::string> args;         // after the program's path
  std::vector<std::string> env;          // "NAME=value", the whole environment
  std::vector<std::string> input;        // written one piece after the other
  bool keep_input_open = false;          // no end of input until the program ends
  bool close_output = false;             // the reader of standard output is gone
};

BridgeRun run_bridge(const BridgeStart& start);

// The four little-endian bytes of n, and a whole frame around a message.
std::string le32(std::uint32_t n);
std::string frame(const std::string& message);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);
// The names of the entries of a folder, sorted; empty when it does not exist.
std::vector<std::string> entries(const std::filesystem::path& folder);

}  // namespace quorvel::bridge::testing
