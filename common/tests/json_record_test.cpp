// The record machinery on small records of its own: the rules every domain
// record shares (object and array forms, defaults, duplicates, unknown members,
// input records set aside until the closing brace, argument decoding).
#include "common/json_record.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::json {

// The smallest record: a text and a signed 64-bit number, both required. It serves as Piece's
// input and as the element of Plain::parts.
struct Part {
  std::string label;
  std::int64_t amountCents = 0;
};

// Its Schema names an input, so Part's label and amountCents appear flat among Piece's own members
// rather than under a key of their own.
struct Piece {
  std::string id;
  Part input;
  bool flag = false;
  std::string extra;  // defaulted
};

// Read in object or array form; parts may be left out, tags may not.
struct Plain {
  std::uint32_t version = 0;
  std::vector<std::string> tags;
  std::vector<Part> parts;  // defaulted
};

// All three texts are required, and the Schema sets deny_unknown, so an extra member is a fault
// instead of being passed over.
struct Strict {
  std::string a;
  std::string b;
  std::string c;
};

// The order of fields is both the writing order and the position order of the array form.
template <>
struct Schema<Part> {
  static constexpr std::string_view name = "Part";
  static constexpr auto fields = std::make_tuple(field("label", &Part::label), field("amountCents", &Part::amountCents));
};
template <>
struct Schema<Piece> {
  static constexpr std::string_view name = "Piece";
  static constexpr auto fields =
      std::make_tuple(field("id", &Piece::id), field("flag", &Piece::flag), defaulted("extra", &Piece::extra));
  // The member whose record's fields are read and written at Piece's top level.
  static constexpr auto input = &Piece::input;
};
template <>
struct Schema<Plain> {
  static constexpr std::string_view name = "Plain";
  static constexpr auto fields = std::make_tuple(field("version", &Plain::version), field("tags", &Plain::tags),
                                                 defaulted("parts", &Plain::parts));
};
template <>
struct Schema<Strict> {
  static constexpr std::string_view name = "Strict";
  static constexpr auto fields =
      std::make_tuple(field("a", &Strict::a), field("b", &Strict::b), field("c", &Strict::c));
  static constexpr bool deny_unknown = true;
};

namespace {

// Decodes a whole text as R from file bytes. Answers either the record written back compactly or
// the fault text.
template <class R>
std::string read(std::string_view text) {
  auto r = decode_record_text<R>(text, Source::FileBytes);
  return r.ok() ? to_compact_record(*r) : r.error();
}

// The input's members are written right after id, Piece's first own field, and before flag.
TEST(StoredRecord, WritesTheInputAfterTheFirstOwnMember) {
  Piece p{"i", {"l", -5}, true, ""};
  EXPECT_EQ(to_compact_record(p), R"({"id":"i","label":"l","amountCents":-5,"flag":true,"extra":""})");
}

// The writer's buffer is sized from the hint: it must cover the text, and it
// overcounts only the digits of numbers, each counted at its widest (20 for a
// 64-bit, 10 for a 32-bit number, 5 for a truth value).
TEST(CompactSizeHint, CoversTheTextAndOvercountsOnlyNumberDigits) {
  struct Case {
    const char* label;
    std::string text;
    std::size_t hint;
    std::size_t digit_slack;
  };
  // piece: -5 is two characters counted at 20 (slack 18), and true is four counted at 5 (slack 1).
  Piece piece{"i", {"l", -5}, true, ""};
  // INT64_MIN is 20 characters with its sign and false is 5, so both are counted exactly. The
  // non-ASCII label adds no slack either.
  Piece wide{"abc", {"Jacke \xc3\xa4", INT64_MIN}, false, "x"};
  // version 0 is one digit counted at 10; the empty lists add no slack.
  Plain empty;
  // Slack comes from version 7 (10-1), amountCents 123 (20-3) and 0 (20-1). Every text, including
  // the empty one, is counted exactly.
  Plain full{7, {"a", "bc", ""}, {{"x", 123}, {"", 0}}};
  const Case cases[] = {
      {"input members at the top level", to_compact_record(piece), compact_size_hint(piece), (20 - 2) + (5 - 4)},
      {"widest number, non-ASCII text", to_compact_record(wide), compact_size_hint(wide), 0},
      {"empty lists", to_compact_record(empty), compact_size_hint(empty), 10 - 1},
      {"lists of texts and records", to_compact_record(full), compact_size_hint(full), (10 - 1) + (20 - 3) + (20 - 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hint, c.text.size() + c.digit_slack) << c.label << ": " << c.text;
}

// Own members are checked where they stand. A repeated own key faults at the key (column 14 for
// id), and a kind fault at its value (column 18 for flag). Input members are only gathered: their
// kind faults and duplicates are reported at the closing brace (columns 32, 34, 62), after any
// missing own field. That is why the label-5 case without flag reports the missing flag.
TEST(StoredRecord, ReportsOwnFaultsFirstAndInputFaultsAtTheClosingBrace) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {R"({"amountCents":1,"flag":false,"label":"l","id":"i","x":[[]]})",
       R"({"id":"i","label":"l","amountCents":1,"flag":false,"extra":""})"},
      {R"({"id":"i","label":5,"flag":true})", "invalid type: integer `5`, expected a string at line 1 column 32"},
      {R"({"id":"i","flag":true,"label":"x"})", "missing field `amountCents` at line 1 column 34"},
      {R"({"id":"i","label":5})", "missing field `flag` at line 1 column 20"},
      {R"({"id":"i","flag":true,"label":5,"amountCents":"x"})",
       "invalid type: integer `5`, expected a string at line 1 column 50"},
      {R"({"id":"i","flag":true,"label":"a","amountCents":1,"label":"b"})",
       "duplicate field `label` at line 1 column 62"},
      {R"({"id":"i","id":"j"})", "duplicate field `id` at line 1 column 14"},
      {R"({"id":"i","flag":1,"label":"a","amountCents":1})",
       "invalid type: integer `1`, expected a boolean at line 1 column 18"},
      {R"({"id":"i","flag":true,"label":"a","amountCents":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 68"},
      {R"({"id":"i","flag":true,"label":["x"],"amountCents":1})",
       "invalid type: sequence, expected a string at line 1 column 52"},
      // A kind fault among the input members waits; a syntax fault after it does not.
      {R"({"id":"i","label":5,"flag":true,"amountCents":[}])", "expected value at line 1 column 48"},
      {R"({"id":"i","extra":null,"flag":true,"label":"a","amountCents":1})",
       "invalid type: null, expected a string at line 1 column 22"},
      {R"(["i","l",1,true])", "invalid type: sequence, expected struct Piece at line 1 column 0"},
      {R"(  "x")", "invalid type: string \"x\", expected struct Piece at line 1 column 5"},
      {R"({"id":"i","flag":true,"label":"a","amountCents":1} x)", "trailing characters at line 1 column 52"},
  };
  // The array form is refused for Piece at column 0, before any byte is counted, while a bare
  // string is refused at column 5, after it is read.
  for (const auto& c : cases) EXPECT_EQ(read<Piece>(c.text), c.result) << c.text;
}

// Object members may come in any order. Array elements go by position in Schema order, and only
// the defaulted last one may be left off, so [2] is a length fault at its `]`. A fourth element
// ends the read after the third, which gives a trailing-characters fault at the 4 rather than a
// length fault.
TEST(PlainRecord, ReadsObjectAndArrayFormsWithDefaults) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {R"({"tags":["a"],"version":2})", R"({"version":2,"tags":["a"],"parts":[]})"},
      {R"([2,["a"]])", R"({"version":2,"tags":["a"],"parts":[]})"},
      {R"([2,[],[["l",1],{"amountCents":2,"label":"m"}]])",
       R"({"version":2,"tags":[],"parts":[{"label":"l","amountCents":1},{"label":"m","amountCents":2}]})"},
      {R"([2])", "invalid length 1, expected struct Plain with 3 elements at line 1 column 3"},
      {R"([])", "invalid length 0, expected struct Plain with 3 elements at line 1 column 2"},
      {R"([2,[],[],4])", "trailing characters at line 1 column 10"},
      {R"([2,[],[],])", "trailing comma at line 1 column 10"},
      {R"([2,[],[] 4])", "expected `,` or `]` at line 1 column 10"},
      {R"({"version":-1,"tags":[]})", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
      {R"({"version":-0,"tags":[]})", R"({"version":0,"tags":[],"parts":[]})"},
      {R"({"version":4294967296,"tags":[]})", "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
      {R"({"version":"2","tags":[]})", "invalid type: string \"2\", expected u32 at line 1 column 14"},
      {R"({"version":2,"tags":null})", "invalid type: null, expected a sequence at line 1 column 24"},
      {R"({"version":2,"tags":[1]})", "invalid type: integer `1`, expected a string at line 1 column 22"},
      {R"({"version":2,"tags":{}})", "invalid type: map, expected a sequence at line 1 column 20"},
      {R"({"version":2,"version":3})", "duplicate field `version` at line 1 column 22"},
      {R"({"version":2})", "missing field `tags` at line 1 column 13"},
      {R"({"version":2,"tags":[],"parts":[{"label":"l"}]})", "missing field `amountCents` at line 1 column 45"},
  };
  // Plain has no input, so faults are reported as found, at the end of the offending value. For
  // example -1 faults at column 13, and a nested Part's missing field faults at that Part's
  // closing brace, column 45. -0 passes as version 0.
  for (const auto& c : cases) EXPECT_EQ(read<Plain>(c.text), c.result) << c.text;
}

// Unknown members are skipped but still count toward depth. With the record as the first level,
// 126 arrays pass and 127 reach the limit at the 127th bracket, column 5+127 = 132.
TEST(PlainRecord, PassesOverUnknownMembersButChecksTheirDepth) {
  std::string nested126 = std::string(126, '[') + std::string(126, ']');
  std::string nested127 = std::string(127, '[') + std::string(127, ']');
  EXPECT_EQ(read<Plain>(R"({"x":)" + nested126 + R"(,"version":1,"tags":[]})"),
            R"({"version":1,"tags":[],"parts":[]})");
  EXPECT_EQ(read<Plain>(R"({"x":)" + nested127 + R"(,"version":1,"tags":[]})"),
            "recursion limit exceeded at line 1 column 132");
  // In a record with an input the depth fault is still immediate, not held until the closing
  // brace.
  EXPECT_EQ(read<Piece>(R"({"x":)" + nested127 + "}"), "recursion limit exceeded at line 1 column 132");
}

// The unknown key faults at its end, column 13 after `"zz"`, and the known names are listed in
// Schema order.
TEST(PlainRecord, RefusesUnknownMembersWhereTheRecordSaysSo) {
  EXPECT_EQ(read<Strict>(R"({"a":"1","zz":1})"),
            "unknown field `zz`, expected one of `a`, `b`, `c` at line 1 column 13");
  // From a parsed Value, decode_record_arg gives the same fault text with no position.
  auto v = parse_value(R"({"a":"1","b":"2","c":"3","d":"4"})");
  auto r = decode_record_arg<Strict>(*v);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "unknown field `d`, expected one of `a`, `b`, `c`");
}

// Object members are decoded in sorted name order, so amountCents "x" is reported though label 1
// is also wrong, and unknown members such as other are passed over. An array is read by position:
// a short one is a length fault, but extra elements are noticed only after the expected ones
// decode. That is why ["l",1.5,2] faults on 1.5 first.
TEST(Argument, DecodesObjectsInSortedOrderAndArraysByPosition) {
  struct Case {
    const char* json;
    const char* result;
  } cases[] = {
      {R"({"amountCents":1,"label":"l","other":null})", R"({"label":"l","amountCents":1})"},
      {R"(["l",1])", R"({"label":"l","amountCents":1})"},
      {R"({"label":1,"amountCents":"x"})", "invalid type: string \"x\", expected i64"},
      {R"({"amountCents":1})", "missing field `label`"},
      {R"(["l"])", "invalid length 1, expected struct Part with 2 elements"},
      {R"(["l",1,2])", "invalid length 3, expected fewer elements in array"},
      {R"(["l",1.5,2])", "invalid type: floating point `1.5`, expected i64"},
      {R"({"label":"l","amountCents":-9223372036854775808})", R"({"label":"l","amountCents":-9223372036854775808})"},
      {R"({"label":"l","amountCents":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"(true)", "invalid type: boolean `true`, expected struct Part"},
      {R"(null)", "invalid type: null, expected struct Part"},
  };
  for (const auto& c : cases) {
    auto v = parse_value(c.json);
    ASSERT_TRUE(v.ok()) << c.json;
    auto r = decode_record_arg<Part>(*v);
    EXPECT_EQ(r.ok() ? to_compact_record(*r) : r.error(), c.result) << c.json;
  }
}

}  // namespace
}  // namespace quorvel::json
