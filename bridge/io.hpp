// Raw byte I/O on file descriptors with the operating system's message as the
// error text. The bridge talks to Chrome over its standard streams byte for
// byte, so nothing here buffers or translates.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorvel::bridge {

// The operating system's message for an errno value.
std::string system_text(int err);

// Reads exactly n bytes into buf, however many pieces they arrive in. Reads no
// byte beyond them. An end of input before n bytes is a failure.
Status read_exact(int fd, char* buf, std::size_t n);

// Writes all of `bytes`, however many calls it takes.
Status write_all(int fd, std::string_view bytes);

}  // namespace quorvel::bridge
