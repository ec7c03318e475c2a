// Text rules that the store's input checks share: trimming of Unicode white
// space and UTF-8 validity. Lengths elsewhere are plain byte counts.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// `text` without Unicode white space (the White_Space property) at both ends.
// Bytes that are not valid UTF-8 are never taken for white space.
std::string_view trim_unicode_space(std::string_view text);

// True when every byte sequence of `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view text);

}  // namespace quorvel
