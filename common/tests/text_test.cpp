// Trimming of Unicode white space and UTF-8 checks used by the input rules.
#include <gtest/gtest.h>

#include "desktop/store/text.hpp"

namespace quorvel {
namespace {

TEST(TrimUnicodeSpace, RemovesEveryWhiteSpaceCharacterAtBothEndsOnly) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"   ", ""},
      {" a b ", "a b"},
      {"\t\n\v\f\r x \r\n", "x"},
      {"\u00A0Jacke\u3000", "Jacke"},
      {"\u2000\u200A\u2028\u2029\u202F\u205F\u0085\u1680x", "x"},
      {"x\u200B", "x\u200B"},  // zero-width space is not white space
      {"\xC2", "\xC2"},        // a broken sequence is kept
      {"\xE3\x80 ", "\xE3\x80"},
      {"\u00E4 ", "\u00E4"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_unicode_space(c.in), c.out) << c.in;
}

TEST(Utf8, RecognisesWellFormedTextAndReplacesBrokenSequences) {
  EXPECT_TRUE(is_valid_utf8("Grüße \u20AC \U0001F600"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // an overlong form
  EXPECT_EQ(to_utf8_lossy("a\xFF" "b"), "a\uFFFD" "b");
  EXPECT_EQ(to_utf8_lossy("/home/\xE4" "rger"), "/home/\uFFFD" "rger");
  EXPECT_EQ(to_utf8_lossy("ok"), "ok");
}

}  // namespace
}  // namespace quorvel
