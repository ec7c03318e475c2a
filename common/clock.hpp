// Time texts of the system: RFC 3339 instants in UTC with the offset "+00:00"
// and a fraction of 0, 3, 6 or 9 digits, and calendar dates as "%Y-%m-%d".
// Texts of this form sort byte by byte in time order, which every ordering of
// the store relies on.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

Instant now_instant();

// "2026-03-01T08:05:09.500+00:00": no fraction when the nanoseconds are 0, three
// digits for whole milliseconds, six for whole microseconds, else nine.
std::string format_rfc3339(Instant t);
std::string now_rfc3339();

// "20260301-080509", the stamp in the names of safety copies.
std::string format_compact_stamp(Instant t);

// "2026-03-01", the UTC calendar date of the instant.
std::string format_utc_date(Instant t);

struct CalendarDate {
  int year;
  unsigned month;
  unsigned day;
};

// Strict "%Y-%m-%d": exactly ten characters, four-digit year, two-digit month
// and day, and a date that exists in the calendar. Anything else is nullopt.
std::optional<CalendarDate> parse_date(std::string_view text);
inline bool is_valid_date(std::string_view text) { return parse_date(text).has_value(); }

}  // namespace quorvel
