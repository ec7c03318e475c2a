// Trimming by the Unicode White_Space property, which decides whether a title
// counts as empty.
#include <gtest/gtest.h>

#include "bridge/incoming.hpp"

namespace quorvel::bridge {
namespace {

// Trimming happens only at the ends. White space between words stays, and characters the case
// names call not white space (zero-width space, byte-order mark) are kept even when they make up
// the whole text.
TEST(TrimWhiteSpace, RemovesWhiteSpaceCharactersAtBothEndsOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string trimmed;
  };
  // The multi-byte cases check that whole UTF-8 sequences are compared. A letter whose first byte
  // matches a white-space character's first byte stays, and a multi-byte letter before a trailing
  // blank is not cut.
  const std::vector<Case> cases = {
      {"nothing to trim", "Lampe", "Lampe"},
      {"ASCII blanks and controls", " \t\n\v\f\rLampe \r\n", "Lampe"},
      {"inner space stays", "  Alte Lampe  ", "Alte Lampe"},
      {"no-break space and next line", "\xC2\xA0\xC2\x85Lampe\xC2\xA0", "Lampe"},
      {"ideographic and thin spaces", "\xE3\x80\x80\xE2\x80\x89Lampe\xE2\x80\xAF", "Lampe"},
      {"line and paragraph separators", "\xE2\x80\xA8Lampe\xE2\x80\xA9", "Lampe"},
      {"ogham space mark and medium math space", "\xE1\x9A\x80Lampe\xE2\x81\x9F", "Lampe"},
      {"zero-width space is not white space", "\xE2\x80\x8BLampe", "\xE2\x80\x8BLampe"},
      {"byte-order mark is not white space", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      {"a letter sharing a lead byte with white space", "\xC2\xA9", "\xC2\xA9"},
      {"a trailing multi-byte letter", "Caf\xC3\xA9 ", "Caf\xC3\xA9"},
      {"white space only", " \xC2\xA0\xE2\x80\x80 ", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_white_space(c.text), c.trimmed);
  }
}

}  // namespace
}  // namespace quorvel::bridge
