/*
 * Checks the writer's output. It covers which string bytes get escaped, the compact and pretty
 * layouts of one nested sample, and how integers and floats are spelled so that text read back by
 * parse_value is written out unchanged.
 */
#include "common/json_writer.hpp"

#include <gtest/gtest.h>

#include "common/json_value.hpp"

namespace quorvel::json {
namespace {

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControlBytes) {
  struct Case {
    std::string text;
    const char* json;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f/", "\"\x7f/\""},
      {"€ → ä", "\"€ → ä\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_escaped(out, c.text);
    EXPECT_EQ(out, c.json);
  }
}

Value sample() {
  return Value::object({{"a", Value(Array{Value(1), Value("x")})},
                        {"b", Value(Array{})},
                        {"c", Value::object({})},
                        {"d", Value::object({{"e", Value(true)}, {"f", Value(nullptr)}})}});
}

TEST(JsonWriter, CompactTextHasNoWhiteSpace) {
  EXPECT_EQ(to_compact(sample()), R"({"a":[1,"x"],"b":[],"c":{},"d":{"e":true,"f":null}})");
}

// Empty arrays and objects stay on one line as [] and {} even in pretty layout.
TEST(JsonWriter, PrettyTextIndentsTwoSpacesAndEndsWithoutLineBreak) {
  Writer w(Layout::Pretty);
  write_value(w, sample());
  EXPECT_EQ(w.text(),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    \"x\"\n"
            "  ],\n"
            "  \"b\": [],\n"
            "  \"c\": {},\n"
            "  \"d\": {\n"
            "    \"e\": true,\n"
            "    \"f\": null\n"
            "  }\n"
            "}");
}

// Each float here keeps a .0 or an exponent, so 5.0 reads back as a float, not an integer, and the
// final round trip compares equal.
TEST(JsonWriter, WritesIntegersPlainAndFloatsSoTheyReadBackAsFloats) {
  Writer w;
  w.begin_array();
  w.integer(-9223372036854775807 - 1);
  w.unsigned_integer(18446744073709551615u);
  w.floating(5.0);
  w.floating(0.1);
  w.floating(-0.0);
  w.floating(1e300);
  w.end_array();
  EXPECT_EQ(w.text(), "[-9223372036854775808,18446744073709551615,5.0,0.1,-0.0,1e+300]");
  auto again = parse_value(w.text());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(to_compact(*again), w.text());
}

}  // namespace
}  // namespace quorvel::json
