/*
 * Pins down what the reader answers for JSON text. It covers each syntax fault text with its
 * position, the UTF-8 check that only file bytes get, the nesting limit, and how numbers split
 * into unsigned, signed and float. It also covers escape decoding, repeated members, and the
 * phrases used to describe found values. fault_of folds every parse result into one string, so
 * each case compares a single expected text. In the expected texts, the column is the count of
 * bytes read so far on the current line, so 0 means none yet.
 */
#include "common/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/json_value.hpp"

namespace quorvel::json {
namespace {

// Answers the fault text on failure or the word "accepted" on success. Source defaults to
// FileBytes, the mode that also runs the UTF-8 check.
std::string fault_of(std::string_view text, Source source = Source::FileBytes) {
  auto v = parse_value(text, source);
  return v.ok() ? "accepted" : v.error();
}

TEST(JsonReader, ReportsEachSyntaxFaultAtItsPosition) {
  struct Case {
    std::string text;
    const char* fault;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"("\)", "EOF while parsing a string at line 1 column 2"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"x", "expected value at line 1 column 1"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"[\n1,\n]", "trailing comma at line 3 column 1"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12G4")", "invalid escape at line 1 column 6"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[-1.5e400 ]", "number out of range at line 1 column 9"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"\"ab\xe2\x82\"", "invalid unicode code point at line 1 column 4"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},
      {std::string("\"a\x01\""), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800x")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\x")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(fault_of(c.text), c.fault) << c.text;
}

// The same invalid byte inside a string faults for FileBytes and passes for StoredText, so only
// FileBytes runs the UTF-8 check.
TEST(JsonReader, TestsUtf8OnlyInFileBytes) {
  EXPECT_EQ(fault_of("\"\xff\"", Source::FileBytes), "invalid unicode code point at line 1 column 2");
  EXPECT_EQ(fault_of("\"\xff\"", Source::StoredText), "accepted");
}

// 127 nested arrays are read and 128 are refused at the 128th bracket. The objects text has no
// closing braces: each `{"a":` is 5 bytes, so the 128th brace sits at 127*5+1 = 636, and the limit
// fires before the EOF would.
TEST(JsonReader, NestsAtMost127Levels) {
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_EQ(fault_of(ok), "accepted");
  std::string deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(fault_of(deep), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += R"({"a":)";
  EXPECT_EQ(fault_of(objects), "recursion limit exceeded at line 1 column 636");
}

// Integers that fit in 64 unsigned bits are Unsigned, including -0. Negative ones within the
// signed 64-bit range are Signed. One past either bound becomes Float instead of a fault. In these
// cases any fraction or exponent gives Float, even 5.0 and 5e0.
TEST(JsonReader, ReadsNumbersAsIntegersOnlyWithoutFractionOrExponent) {
  struct Case {
    const char* text;
    Value::Type type;
  } cases[] = {
      {"0", Value::Type::Unsigned},
      {"-0", Value::Type::Unsigned},  // integer zero
      {"9223372036854775808", Value::Type::Unsigned},
      {"18446744073709551615", Value::Type::Unsigned},
      {"18446744073709551616", Value::Type::Float},
      {"-9223372036854775808", Value::Type::Signed},
      {"-9223372036854775809", Value::Type::Float},
      {"5.0", Value::Type::Float},
      {"5e0", Value::Type::Float},
      {"1e-400", Value::Type::Float},
  };
  for (const auto& c : cases) {
    auto v = parse_value(c.text);
    ASSERT_TRUE(v.ok()) << c.text;
    EXPECT_EQ(v->type(), c.type) << c.text;
  }
  // 1e-400 is below the smallest double and reads as zero, while 1e400 in the fault cases is
  // refused as out of range.
  EXPECT_EQ(parse_value("1e-400")->as_float(), 0.0);
}

// Each text must come back digit for digit. Eighteen nines already exceed a double's 53-bit
// mantissa, so this fails if integers are carried as doubles anywhere between reading and writing.
TEST(JsonReader, ReadsIntegersToTheirExactValueAtEveryLength) {
  const char* cases[] = {
      "0", "7", "-7", "4500", "100000000000",
      "999999999999999999", "-999999999999999999",     // 18 digits
      "9999999999999999999", "-1000000000000000000",   // 19 digits
      "9223372036854775807", "-9223372036854775808",   // the signed range
      "18446744073709551615",                          // the unsigned range
  };
  for (const char* c : cases) {
    auto v = parse_value(c);
    ASSERT_TRUE(v.ok()) << c;
    EXPECT_EQ(to_compact(*v), c);
  }
}

// Plain runs of a string are found eight bytes at a time; the byte that ends
// one must be found at whatever place it takes in its word, and bytes next to
// the stopping ones must not stop it.
TEST(JsonReader, EndsPlainTextRunsAtTheRightByteAtEveryOffset) {
  // n runs 0 to 23, so with the opening quote as byte 1 the byte under test lands on each of the
  // eight places in a word, across three words.
  for (std::size_t n = 0; n < 24; ++n) {
    const std::string lead(n, 'a');
    const std::string at = std::to_string(n + 2);
    SCOPED_TRACE("offset " + std::to_string(n));
    // After an escape, each of the bytes is one value away from a quote, a backslash or a control
    // byte, and each must be copied as plain text.
    EXPECT_EQ(parse_value("\"" + lead + "\\n!#[]\x7f \"")->as_string(), lead + "\n!#[]\x7f ");
    EXPECT_EQ(to_compact(*parse_value("[\"" + lead + "\",\"" + lead + "\"]")), "[\"" + lead + "\",\"" + lead + "\"]");
    // Column n+3 is the x: the quote, n letters, the closing quote, then x.
    EXPECT_EQ(fault_of("\"" + lead + "\"x"), "trailing characters at line 1 column " + std::to_string(n + 3));
    // The control byte comes right after the quote and the n letters, at column n+2.
    EXPECT_EQ(fault_of("\"" + lead + "\x1f\" "),
              "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " + at);
    // The first two bytes form a valid sequence, so the fault lands on the lone byte after them,
    // at n+4.
    EXPECT_EQ(fault_of("\"" + lead + "\xc3\xa4\xff" + lead + "\""),
              "invalid unicode code point at line 1 column " + std::to_string(n + 4));
    // With StoredText no UTF-8 check is made, so the same lone byte passes.
    EXPECT_EQ(fault_of("\"" + lead + "\xff" + lead + "\"", Source::StoredText), "accepted");
    // Without the UTF-8 check, control bytes are still refused. The three bytes before it put it
    // at n+5.
    EXPECT_EQ(fault_of("\"" + lead + "\xe2\x82\xac\x01" + lead + "\"", Source::StoredText),
              "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                  std::to_string(n + 5));
    // Two keys of n letters, the first with two non-ASCII bytes each counted as one column, plus
    // separators put the x at 2n+14.
    EXPECT_EQ(fault_of("{\"" + lead + "\xc3\xa4\":1,\"" + lead + "\":2 x}"),
              "expected `,` or `}` at line 1 column " + std::to_string(2 * n + 14));
  }
}

TEST(JsonReader, ResolvesEscapesAndSurrogatePairs) {
  auto v = parse_value(R"("a\"\\\/\b\f\n\r\t\u00e4\u20ac\ud83d\ude00\u0000")");
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(v->as_string(), std::string("a\"\\/\b\f\n\r\t\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80") + '\0');
}

// A repeated member replaces the earlier value, and to_compact writes members in name order, not
// input order.
TEST(JsonReader, KeepsTheLastOfRepeatedMembersSortedByName) {
  auto v = parse_value(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(to_compact(*v), R"({"a":2,"b":3})");
}

TEST(FoundDescription, NamesTheValueAsTheFaultTextsDo) {
  struct Case {
    const char* json;
    const char* text;
  } cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"-12", "integer `-12`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"12.5", "floating point `12.5`"},
      {"5.0", "floating point `5.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"0.30000000000000004", "floating point `0.30000000000000004`"},
      {"1e21", "floating point `1000000000000000000000.0`"},
      {"1e-7", "floating point `0.0000001`"},
      {R"("a\"b\\c\td\ne\rf\u0000g\u007fh\u00e4")", R"(string "a\"b\\c\td\ne\rf\0g\u{7f}hä")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) {
    auto v = parse_value(c.json);
    ASSERT_TRUE(v.ok()) << c.json;
    EXPECT_EQ(describe(v->found()), c.text) << c.json;
  }
}

}  // namespace
}  // namespace quorvel::json
