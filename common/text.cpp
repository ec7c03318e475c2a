/*
 * Decodes UTF-8 one character at a time and builds on it a white-space test, trimming at both
 * ends, validation and lossy conversion. decode_utf8 answers the code point, the bytes used and
 * whether they were well formed. Callers advance by that length, so a broken part is stepped over
 * as one piece. Trimming reads forward from the front, but from the back it tries lengths of 1 to
 * 4 bytes ending at the cut.
 */
#include "common/text.hpp"

namespace quorvel {

// Needs pos < s.size(). Limits on the first continuation byte refuse overlong forms, encoded
// surrogates and values above 0x10FFFF: after E0 only A0..BF, after ED only 80..9F. On failure len
// counts the bytes taken before the bad one, at least 1. So E2 82 followed by z gives len 2 and
// one replacement, while C0 AF gives two.
Utf8Step decode_utf8(std::string_view s, std::size_t pos) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(pos);
  if (c < 0x80) return {c, 1, true};
  std::size_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, false};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // Running out of text counts as a broken part of the k bytes already present, e.g. F0 9F 98 at
    // the end gives len 3.
    if (pos + k >= s.size()) return {0, k, false};
    unsigned char n = b(pos + k);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (n < l || n > h) return {0, k, false};
    cp = (cp << 6) | (n & 0x3F);
  }
  return {cp, need + 1, true};
}

// Only these code points count as white space; neighbours such as 0x200B do not.
bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

namespace {

// Byte length of the white-space character that ends at `end`, or 0.
std::size_t white_space_before(std::string_view s, std::size_t end) {
  // A length matches only if its bytes decode validly and end exactly at end. The shortest match
  // decides, and a match that is not white space stops the trim.
  for (std::size_t len = 1; len <= 4 && len <= end; ++len) {
    Utf8Step step = decode_utf8(s, end - len);
    if (step.valid && step.len == len) return is_unicode_white_space(step.cp) ? len : 0;
  }
  return 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    Utf8Step step = decode_utf8(text, begin);
    if (!step.valid || !is_unicode_white_space(step.cp)) break;
    begin += step.len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t len = white_space_before(text, end);
    // Also stops if the character would start before begin, so the backward pass never reaches
    // bytes the forward pass already removed.
    if (len == 0 || end - len < begin) break;
    end -= len;
  }
  return text.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    Utf8Step step = decode_utf8(text, pos);
    if (!step.valid) return false;
    pos += step.len;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view text) {
  std::string out;
  // The input size suffices unless three-byte replacements stand in for shorter broken parts; a
  // string grows as needed anyway.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    Utf8Step step = decode_utf8(text, pos);
    if (step.valid) out.append(text.substr(pos, step.len));
    else out += "\xEF\xBF\xBD";
    pos += step.len;
  }
  return out;
}

}  // namespace quorvel
