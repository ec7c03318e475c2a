// The end of a failed start: the message on standard error and exit code 101.
// A program started from a menu has no visible standard error, so when a
// display is available the same message is also shown in a dialog first.
#pragma once

#include <string>

namespace quorvel::shell {

inline constexpr int kStartupFailureExitCode = 101;

// Does not return.
[[noreturn]] void stop_program(const std::string& message, bool show_dialog);

}  // namespace quorvel::shell
