/*
 * Turns nanosecond UTC instants into the system's fixed time texts and checks calendar date texts.
 * Each formatter first calls split to get calendar fields and a sub-second remainder. It then
 * prints them with snprintf into a small fixed buffer. format_rfc3339 adds the narrowest of three
 * fraction widths that drops no digits.
 */
#include "common/clock.hpp"

#include <cstdio>

namespace quorvel {

using namespace std::chrono;

Instant now_instant() { return time_point_cast<nanoseconds>(system_clock::now()); }

namespace {

struct Parts {
  int year;
  unsigned month, day, hour, minute, second;
  std::int64_t nanos;
};

// floor rounds toward the past, so an instant before 1970 still leaves a remainder from zero up to
// one day. Example: 08:05:09.5 after midnight gives hours 8, minutes 5, seconds 9 and nanos
// 500000000.
Parts split(Instant t) {
  auto day_point = floor<days>(t);
  year_month_day ymd{day_point};
  auto rest = t - day_point;
  auto h = duration_cast<hours>(rest);
  rest -= h;
  auto m = duration_cast<minutes>(rest);
  rest -= m;
  auto s = duration_cast<seconds>(rest);
  rest -= s;
  return Parts{int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
               unsigned(h.count()), unsigned(m.count()), unsigned(s.count()),
               static_cast<std::int64_t>(rest.count())};
}

}  // namespace

std::string format_rfc3339(Instant t) {
  Parts p = split(t);
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02u", p.year, p.month, p.day, p.hour,
                        p.minute, p.second);
  std::string out(buf, static_cast<std::size_t>(n));
  if (p.nanos != 0) {
    // Example: 500000000 ns is whole milliseconds and prints ".500". 2000 ns is whole microseconds
    // and prints ".000002". 1 ns prints ".000000001".
    if (p.nanos % 1000000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%03lld", static_cast<long long>(p.nanos / 1000000));
    } else if (p.nanos % 1000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(p.nanos / 1000));
    } else {
      n = std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(p.nanos));
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  // The offset is always written as "+00:00", never "Z", because every instant here is taken in
  // UTC.
  out += "+00:00";
  return out;
}

std::string now_rfc3339() { return format_rfc3339(now_instant()); }

std::string format_compact_stamp(Instant t) {
  Parts p = split(t);
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%04d%02u%02u-%02u%02u%02u", p.year, p.month, p.day, p.hour, p.minute,
                        p.second);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string format_utc_date(Instant t) {
  Parts p = split(t);
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", p.year, p.month, p.day);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::optional<CalendarDate> parse_date(std::string_view text) {
  // Length and hyphen positions are checked before any digit is read, so the lambda never indexes
  // outside the ten characters.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t count) -> int {
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      char c = text[i];
      // -1 marks a non-digit. No valid part is negative, so the caller tests each part for < 0.
      if (c < '0' || c > '9') return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  if (y < 0 || m < 0 || d < 0) return std::nullopt;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // ok() refuses dates that pass the digit checks but do not exist, such as 2026-02-30 or month
  // 13.
  if (!ymd.ok()) return std::nullopt;
  return CalendarDate{y, static_cast<unsigned>(m), static_cast<unsigned>(d)};
}

}  // namespace quorvel
