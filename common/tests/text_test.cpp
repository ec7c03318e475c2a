// Trimming of Unicode white space and the UTF-8 checks that the reader, the
// store and the bridge share.
#include <gtest/gtest.h>

#include "common/text.hpp"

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
      {"  Alte Lampe  ", "Alte Lampe"},
      {"\xC2\xA0\xC2\x85Lampe\xC2\xA0", "Lampe"},
      {"\xE3\x80\x80\xE2\x80\x89Lampe\xE2\x80\xAF", "Lampe"},
      {"\xE1\x9A\x80Lampe\xE2\x81\x9F", "Lampe"},
      {"\xEF\xBB\xBF", "\xEF\xBB\xBF"},  // the byte-order mark is not white space
      {"\xC2\xA9", "\xC2\xA9"},            // a letter sharing a lead byte with white space
      {" \xC2\xA0\xE2\x80\x80 ", ""},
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

TEST(Utf8, ReplacesEachIllFormedPartWithOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"valid text", "/home/jö/€/😀", "/home/jö/€/😀"},
      {"a stray continuation byte", "a\x80z", "a" + r + "z"},
      {"a byte never used", "a\xFFz", "a" + r + "z"},
      {"a truncated three-byte sequence", "a\xE2\x82z", "a" + r + "z"},
      {"a truncated sequence at the end", "a\xF0\x9F\x98", "a" + r},
      {"an overlong encoding", "\xC0\xAF", r + r},
      {"an encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"two bad bytes in a row", "\xFF\xFE", r + r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_utf8_lossy(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace quorvel
