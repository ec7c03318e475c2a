/*
 * Tests the clock's text forms: RFC 3339 stamps whose fraction is cut to zero, three, six or nine
 * digits, the compact UTC stamp and date, and the strict date check. Each instant is a day plus a
 * time since midnight.
 */
#include "common/clock.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorvel {
namespace {

using namespace std::chrono;

Instant at(sys_days day, nanoseconds since_midnight) { return Instant(day) + since_midnight; }

TEST(FormatRfc3339, WritesZeroThreeSixOrNineFractionDigits) {
  sys_days d = 2026y / March / 1;
  // The fraction takes the fewest groups of three digits that hold it exactly. 500 ms gives
  // ".500", 1 µs gives ".000001", and 123456700 ns keeps all nine digits because it is not a whole
  // number of microseconds.
  struct Case {
    nanoseconds t;
    const char* text;
  } cases[] = {
      {hours(8) + minutes(5) + seconds(9), "2026-03-01T08:05:09+00:00"},
      {seconds(9) + milliseconds(500), "2026-03-01T00:00:09.500+00:00"},
      {seconds(9) + microseconds(1), "2026-03-01T00:00:09.000001+00:00"},
      {seconds(9) + nanoseconds(123456700), "2026-03-01T00:00:09.123456700+00:00"},
      {nanoseconds(1), "2026-03-01T00:00:00.000000001+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_rfc3339(at(d, c.t)), c.text);
}

TEST(FormatRfc3339, TextsOfMixedFractionLengthsSortInTimeOrder) {
  sys_days d = 2026y / December / 31;
  std::vector<Instant> instants = {at(d, seconds(5)), at(d, seconds(5) + milliseconds(1)),
                                   at(d, seconds(5) + nanoseconds(100)), at(d, seconds(5) + microseconds(10)),
                                   at(d, seconds(6)), at(d + days(1), nanoseconds(0))};
  // The instants are put in time order first, so the texts are in time order, and sorting them as
  // strings must leave them unchanged. '+' sorts before '.', so "05+00:00" comes before
  // "05.000000100+00:00"; ".000000100" sorts before ".000010" and ".001".
  std::sort(instants.begin(), instants.end());
  std::vector<std::string> texts;
  for (auto t : instants) texts.push_back(format_rfc3339(t));
  std::vector<std::string> sorted = texts;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(texts, sorted);
}

TEST(CompactStampAndDate, UseUtcFields) {
  Instant t = at(2026y / January / 2, hours(3) + minutes(4) + seconds(5) + milliseconds(6));
  EXPECT_EQ(format_compact_stamp(t), "20260102-030405");
  EXPECT_EQ(format_utc_date(t), "2026-01-02");
}

// 2024 is a leap year and 2026 is not, so only 2024-02-29 is valid. Single-digit fields, a
// two-digit year, other separators, a trailing space and a sign are all rejected.
TEST(ParseDate, AcceptsOnlyRealDatesInTheTenCharacterForm) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"2026-02-28", true}, {"2024-02-29", true},  {"2026-02-29", false}, {"2026-13-01", false},
      {"2026-00-10", false}, {"2026-04-31", false}, {"2026-4-01", false},  {"2026-04-1", false},
      {"26-04-01", false},   {"2026/04/01", false}, {"2026-04-01 ", false}, {"", false},
      {"+026-04-01", false}, {"2026-04-0a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_date(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace quorvel
