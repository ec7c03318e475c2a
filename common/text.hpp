// UTF-8 and Unicode white space, shared by the JSON reader, the store's input
// checks and the draft bridge: one decoder, so that every place agrees on what
// counts as well-formed. Lengths elsewhere are plain byte counts.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// One step of decoding UTF-8 at a position: the code point and its byte length
// when the sequence there is well-formed; otherwise `valid` is false and `len`
// is the length of the longest prefix that could start a well-formed sequence
// (at least 1), so that a replacement covers each broken piece once.
struct Utf8Step {
  char32_t cp;
  std::size_t len;
  bool valid;
};
Utf8Step decode_utf8(std::string_view text, std::size_t pos);

// The code points with the Unicode White_Space property.
bool is_unicode_white_space(char32_t cp);

// `text` without Unicode white space (the White_Space property) at both ends.
// Bytes that are not valid UTF-8 are never taken for white space.
std::string_view trim_unicode_space(std::string_view text);

// True when every byte sequence of `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view text);

}  // namespace quorvel
