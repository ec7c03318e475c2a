/*
 * A strict JSON reader plus the builders for its fault texts. Reader moves p_ from begin_ toward
 * end_ under the caller's control. read_found reads one scalar or reports a container start.
 * enter, next_element, next_member and colon step through arrays and objects while depth_ counts
 * the nesting. skip_value drives those same steps recursively to pass over a value. Every failure
 * stores fault_ with its line and column and returns false, so callers only pass false upward. In
 * deferred mode value_fault keeps only the first value fault and lets reading continue.
 */
#include "common/json_reader.hpp"

#include "common/text.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <system_error>

namespace quorvel::json {

// ---------------------------------------------------------------- fault texts

namespace {

// Picks one to four UTF-8 bytes by range. Example: U+00E9 gives C3 A9, and U+1F600 gives F0 9F 98
// 80. Surrogate pairs reach this function already combined.
void append_code_point(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The first byte at or after p that ends a plain run inside a string: a double
// quote, a backslash, a byte below 0x20, or, when `stop_at_high` is set, a byte
// from 0x80 up. Eight bytes are tested at a time while eight remain: each of
// the word tests below may mark bytes above a true hit through its borrow, never
// below one, so the lowest marked byte is the first such byte. Scanning byte by
// byte was the largest single cost of decoding a stored article.
const char* plain_run_end(const char* p, const char* end, bool stop_at_high) {
  // The word trick needs the first byte in memory to land in the lowest bits, so it runs only on
  // little-endian hosts. Other hosts use the byte loop alone.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t high_mask = stop_at_high ? highs : 0;
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      // XOR turns exactly the bytes equal to a quote (in q) or a backslash (in b) into zero. (x -
      // ones) & ~x & highs then sets the high bit of such a zero byte. The third term marks bytes
      // below 0x20.
      const std::uint64_t q = w ^ (ones * '"');
      const std::uint64_t b = w ^ (ones * '\\');
      const std::uint64_t hit =
          ((((q - ones) & ~q) | ((b - ones) & ~b) | ((w - ones * 0x20) & ~w)) & highs) | (w & high_mask);
      // countr_zero counts the zero bits below the lowest mark, and dividing by 8 gives the byte
      // index. Example: a quote in the third byte marks bit 23, so the result is p + 2.
      if (hit) return p + std::countr_zero(hit) / 8;
      p += 8;
    }
  }
  // Handles the tail of fewer than eight bytes, or the whole run on big-endian hosts.
  for (; p != end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || (c >= 0x80 && stop_at_high)) break;
  }
  return p;
}

// Decodes one code point of `s` at i (advancing i); ill-formed bytes read as U+FFFD.
std::uint32_t next_code_point(std::string_view s, std::size_t& i) {
  Utf8Step step = decode_utf8(s, i);
  i += step.len;
  return step.valid ? step.cp : 0xFFFD;
}

// Control characters (C0, DEL, C1) and the invisible format characters count
// as not printable in a found string.
bool printable(std::uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
  if (cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
      (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF)
    return false;
  return true;
}

std::string quote_found_string(std::string_view s) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    std::uint32_t cp = next_code_point(s, i);
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (printable(cp)) {
      // Printable code points are copied as their original bytes.
      out.append(s.substr(start, i - start));
    } else {
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, cp, 16);
      out += "\\u{";
      out.append(buf, r.ptr);
      out += "}";
    }
  }
  out += "\"";
  return out;
}

}  // namespace

// Fixed notation writes every digit and never an exponent, so 1e300 takes over 300 characters; the
// 400-byte buffer fits the fixed form of any finite double. Integral values get ".0" added, e.g. 3
// prints as "3.0".
std::string format_float(double v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string out(buf, r.ptr);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

std::string describe(const Found& f) {
  switch (f.kind) {
    case Found::Null: return "null";
    case Found::Bool: return f.boolean ? "boolean `true`" : "boolean `false`";
    case Found::Signed: return "integer `" + std::to_string(f.i) + "`";
    case Found::Unsigned: return "integer `" + std::to_string(f.u) + "`";
    case Found::Float: return "floating point `" + format_float(f.f) + "`";
    case Found::String: return "string " + quote_found_string(f.text);
    case Found::Sequence: return "sequence";
    case Found::Map: return "map";
  }
  // Reached only when kind holds a value outside the enumeration.
  return "null";
}

std::string invalid_type(const Found& found, std::string_view wanted) {
  std::string out = "invalid type: ";
  out += describe(found);
  out += ", expected ";
  out += wanted;
  return out;
}

std::string invalid_value(const Found& found, std::string_view wanted) {
  std::string out = "invalid value: ";
  out += describe(found);
  out += ", expected ";
  out += wanted;
  return out;
}

std::string invalid_length(std::size_t n, std::string_view expected) {
  return "invalid length " + std::to_string(n) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

std::string duplicate_field(std::string_view name) { return "duplicate field `" + std::string(name) + "`"; }

// Builds the list of allowed names. No names gives "there are no fields", one gives "expected
// `a`", and two give "expected `a` or `b`". More than two give "expected one of `a`, `b`, `c`".
std::string unknown_field(std::string_view name, const std::string_view* names, std::size_t count) {
  std::string out = "unknown field `" + std::string(name) + "`, ";
  if (count == 0) return out + "there are no fields";
  out += "expected ";
  if (count == 2) return out + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  if (count > 2) out += "one of ";
  for (std::size_t k = 0; k < count; ++k) {
    if (k) out += ", ";
    out += "`";
    out += names[k];
    out += "`";
  }
  return out;
}

// ---------------------------------------------------------------- reader

bool Reader::fault_at(std::string_view message, std::size_t p) {
  p = std::min(p, size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t k = 0; k < p; ++k) {
    if (begin_[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  fault_.assign(message);
  fault_ += " at line " + std::to_string(line) + " column " + std::to_string(p - line_start);
  return false;
}

bool Reader::value_fault(std::string message, std::size_t p, bool container) {
  // Without defer_, a value fault ends reading at once. With defer_, only the first message is
  // kept in deferred_ and reading goes on. For a container, skip_value then moves the reader past
  // the whole value.
  if (!defer_) return fault_at(message, p);
  if (!has_deferred_) {
    deferred_ = std::move(message);
    has_deferred_ = true;
  }
  return container ? skip_value() : true;
}

bool Reader::hex4(unsigned& out) {
  // Fewer than four bytes left means the text ended inside the escape. p_ moves to the end so that
  // the fault reports the end position.
  if (end_ - p_ < 4) {
    p_ = end_;
    return fault_at_end("EOF while parsing a string");
  }
  unsigned v = 0;
  for (int k = 0; k < 4; ++k) {
    char c = p_[k];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return fault_at_byte("invalid escape", offset() + static_cast<std::size_t>(k));
    v = (v << 4) | d;
  }
  p_ += 4;
  out = v;
  return true;
}

bool Reader::read_string(std::string& out) {
  // p_ must sit on the opening quote when this is called.
  ++p_;  // opening quote
  const char* run = p_;
  // Fast path: text without escapes (and, in file bytes, ASCII only).
  p_ = plain_run_end(p_, end_, source_ == Source::FileBytes);
  out.assign(run, p_);
  if (p_ != end_ && *p_ == '"') {
    ++p_;
    return true;
  }
  // The slow path keeps what the fast run already put into out and appends from p_ onward.
  return string_slow(out);
}

bool Reader::string_slow(std::string& out) {
  const bool check_utf8 = source_ == Source::FileBytes;
  for (;;) {
    const char* run = p_;
    p_ = plain_run_end(p_, end_, check_utf8);
    out.append(run, p_);
    if (p_ == end_) return fault_at_end("EOF while parsing a string");
    unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      return true;
    }
    // Raw bytes below 0x20 are refused and must be escaped.
    if (c < 0x20) return fault_at_byte("control character (\\u0000-\\u001F) found while parsing a string", offset());
    if (c >= 0x80) {
      Utf8Step step = decode_utf8(std::string_view(begin_, size()), offset());
      if (!step.valid) {
        // A sequence that only the end of the text cut short is an unfinished string.
        if (offset() + step.len == size() && c >= 0xC2 && c <= 0xF4) {
          p_ = end_;
          return fault_at_end("EOF while parsing a string");
        }
        return fault_at_byte("invalid unicode code point", offset());
      }
      out.append(p_, step.len);
      p_ += step.len;
      continue;
    }
    // Backslash escape.
    ++p_;
    if (p_ == end_) return fault_at_end("EOF while parsing a string");
    char e = *p_++;
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        unsigned n;
        if (!hex4(n)) return false;
        // A value from DC00 to DFFF cannot start a character, so it is refused here.
        if (n >= 0xDC00 && n <= 0xDFFF) return fault_at("lone leading surrogate in hex escape", offset());
        if (n >= 0xD800 && n <= 0xDBFF) {
          if (p_ == end_) return fault_at_end("EOF while parsing a string");
          if (*p_ != '\\') return fault_at_byte("unexpected end of hex escape", offset());
          ++p_;
          if (p_ == end_) return fault_at_end("EOF while parsing a string");
          if (*p_ != 'u') return fault_at_byte("unexpected end of hex escape", offset());
          ++p_;
          unsigned n2;
          if (!hex4(n2)) return false;
          if (n2 < 0xDC00 || n2 > 0xDFFF) return fault_at("lone leading surrogate in hex escape", offset());
          n = 0x10000 + (((n - 0xD800) << 10) | (n2 - 0xDC00));
        }
        append_code_point(out, n);
        break;
      }
      // offset() - 1 points back at the escape letter, which p_ has already passed.
      default: return fault_at_byte("invalid escape", offset() - 1);
    }
  }
}

// A key with no escapes and no high bytes is returned as a view into the text, with no copy. Any
// other key is decoded into key_buffer_, so the view stays valid only until the next key is read.
bool Reader::read_key(std::string_view& out) {
  const char* start = p_ + 1;
  const char* q = plain_run_end(start, end_, true);
  if (q != end_ && *q == '"') {
    out = std::string_view(start, static_cast<std::size_t>(q - start));
    p_ = q + 1;
    return true;
  }
  if (!read_string(key_buffer_)) return false;
  out = key_buffer_;
  return true;
}

bool Reader::read_number(Number& out) {
  const char* start = p_;
  bool neg = false;
  auto digit = [&] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
  // A sign, point or exponent mark must be followed by a digit.
  auto need_digit = [&]() -> bool {
    if (p_ == end_) return fault_at_end("EOF while parsing a value");
    if (!digit()) return fault_at_byte("invalid number", offset());
    return true;
  };
  // The caller has already seen a minus or a digit at p_, so reading *p_ here stays in range.
  if (*p_ == '-') {
    neg = true;
    ++p_;
    if (!need_digit()) return false;
  }
  // The integer part, exact while it has at most 19 digits; longer ones are
  // left to from_chars below.
  std::uint64_t magnitude = 0;
  // A leading zero may not be followed by another digit, so "01" is refused while "0" and "0.5"
  // are accepted.
  if (*p_ == '0') {
    ++p_;
    if (digit()) return fault_at_byte("invalid number", offset());
  } else {
    while (digit()) {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p_ - '0');
      ++p_;
    }
  }
  const char* int_end = p_;
  bool is_float = false;
  long long exponent = 0;
  if (p_ != end_ && *p_ == '.') {
    ++p_;
    if (!need_digit()) return false;
    while (digit()) ++p_;
    is_float = true;
  }
  if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    bool exp_neg = false;
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
      exp_neg = *p_ == '-';
      ++p_;
    }
    if (!need_digit()) return false;
    while (digit()) {
      // The exponent stops growing once it reaches one billion, which is already far out of range
      // for a double. This also keeps the counter from overflowing on very long exponents.
      if (exponent < 1000000000) exponent = exponent * 10 + (*p_ - '0');
      ++p_;
    }
    if (exp_neg) exponent = -exponent;
    is_float = true;
  }
  if (!is_float) {
    const std::ptrdiff_t digits = int_end - (neg ? start + 1 : start);
    // Any 19 digits fit in uint64, since the largest is 9999999999999999999. Any 18 digits negated
    // fit in int64. Both cases therefore skip from_chars.
    if (!neg && digits <= 19) {
      out.kind = Number::Unsigned;
      out.u = magnitude;
      return true;
    }
    if (neg && digits == 1 && magnitude == 0) {
      // "-0" is the integer zero, also where only unsigned values fit.
      out.kind = Number::Unsigned;
      out.u = 0;
      return true;
    }
    if (neg && digits <= 18) {
      out.kind = Number::Signed;
      out.i = -static_cast<std::int64_t>(magnitude);
      return true;
    }
    // Longer integers go to from_chars, which decides whether they still fit. Example:
    // 18446744073709551615 fits, while 18446744073709551616 falls through to double.
    if (!neg) {
      auto r = std::from_chars(start, p_, out.u);
      if (r.ec == std::errc()) {
        out.kind = Number::Unsigned;
        return true;
      }
    } else {
      auto r = std::from_chars(start, p_, out.i);
      if (r.ec == std::errc()) {
        out.kind = Number::Signed;
        return true;
      }
    }
  }
  // Floating point, or an integer beyond both 64-bit ranges.
  double d = 0;
  auto r = std::from_chars(start, p_, d);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the decimal exponent of the leading
    // digit tells which. Too small reads as zero.
    const char* digits = neg ? start + 1 : start;
    long long lead;
    // Example: 12e400 has two integer digits, so lead is 2 and 2 + 400 > 0 is out of range.
    // 0.0001e-400 has three zeros after the point, so lead is -3 and the value reads as zero.
    if (*digits != '0') {
      lead = int_end - digits;
    } else {
      const char* q = int_end + 1;  // after the point
      while (q < p_ && *q == '0') ++q;
      lead = -(q - (int_end + 1));
    }
    if (lead + exponent > 0) return fault_at("number out of range", offset());
    d = neg ? -0.0 : 0.0;
  }
  out.kind = Number::Float;
  out.f = d;
  return true;
}

// The caller's switch has already matched the first letter, so the comparison starts at the
// second.
bool Reader::read_literal(std::string_view word) {
  ++p_;
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (p_ == end_) return fault_at_end("EOF while parsing a value");
    if (*p_ != word[k]) return fault_at_byte("expected ident", offset());
    ++p_;
  }
  return true;
}

// For [ and { only the kind is set and p_ stays on the bracket. The caller can then enter the
// container or skip it.
bool Reader::read_found(Found& out) {
  int c = peek();
  switch (c) {
    case -1: return fault_at_end("EOF while parsing a value");
    case '"':
      out.kind = Found::String;
      return read_string(out.text);
    case 'n':
      out.kind = Found::Null;
      return read_literal("null");
    case 't':
      out.kind = Found::Bool;
      out.boolean = true;
      return read_literal("true");
    case 'f':
      out.kind = Found::Bool;
      out.boolean = false;
      return read_literal("false");
    case '[': out.kind = Found::Sequence; return true;
    case '{': out.kind = Found::Map; return true;
    default: break;
  }
  if (c == '-' || (c >= '0' && c <= '9')) {
    Number n;
    if (!read_number(n)) return false;
    switch (n.kind) {
      case Number::Unsigned: out.kind = Found::Unsigned; out.u = n.u; break;
      case Number::Signed: out.kind = Found::Signed; out.i = n.i; break;
      case Number::Float: out.kind = Found::Float; out.f = n.f; break;
    }
    return true;
  }
  return fault_at_byte("expected value", offset());
}

bool Reader::enter() {
  // Nesting stops at kMaxDepth so that deeply nested input cannot exhaust the stack in the
  // recursive skip_value.
  if (depth_ >= kMaxDepth) return fault_at_byte("recursion limit exceeded", offset());
  ++depth_;
  ++p_;
  return true;
}

// Called before each element, with first set to true for the first call. It returns Item when a
// value should follow, or End after consuming the bracket and lowering depth_. A comma is taken
// only after an element, and a comma just before ] is refused.
Reader::Next Reader::next_element(bool& first) {
  int c = peek();
  if (c == ']') {
    ++p_;
    --depth_;
    return Next::End;
  }
  if (c == ',' && !first) {
    ++p_;
    c = peek();
    if (c == ']') return fault_at_byte("trailing comma", offset()), Next::Fault;
    if (c == -1) return fault_at_end("EOF while parsing a value"), Next::Fault;
    return Next::Item;
  }
  if (c == -1) return fault_at_end("EOF while parsing a list"), Next::Fault;
  if (first) {
    first = false;
    return Next::Item;
  }
  fault_at_byte("expected `,` or `]`", offset());
  return Next::Fault;
}

// Works like next_element but for objects. On Item it has also read the key into key, and the
// colon and the value are left to the caller. The view in key follows read_key's lifetime rule.
Reader::Next Reader::next_member(bool& first, std::string_view& key) {
  int c = peek();
  if (c == '}') {
    ++p_;
    --depth_;
    return Next::End;
  }
  if (c == ',' && !first) {
    ++p_;
    c = peek();
    if (c == '}') return fault_at_byte("trailing comma", offset()), Next::Fault;
    if (c == -1) return fault_at_end("EOF while parsing a value"), Next::Fault;
  } else if (c == -1) {
    fault_at_end("EOF while parsing an object");
    return Next::Fault;
  } else if (first) {
    first = false;
  } else {
    fault_at_byte("expected `,` or `}`", offset());
    return Next::Fault;
  }
  // The first member, and each member after a comma, must begin with a quoted key.
  if (c != '"') return fault_at_byte("key must be a string", offset()), Next::Fault;
  if (!read_key(key)) return Next::Fault;
  return Next::Item;
}

bool Reader::colon() {
  int c = peek();
  if (c == ':') {
    ++p_;
    return true;
  }
  if (c == -1) return fault_at_end("EOF while parsing an object");
  return fault_at_byte("expected `:`", offset());
}

// Closes an array that held one record. A closing bracket ends it. A comma is refused, with the
// fault naming a trailing comma, end of input or trailing characters by what follows it.
bool Reader::end_record_array() {
  int c = peek();
  if (c == ']') {
    ++p_;
    --depth_;
    return true;
  }
  if (c == -1) return fault_at_end("EOF while parsing a list");
  if (c != ',') return fault_at_byte("expected `,` or `]`", offset());
  ++p_;
  c = peek();
  if (c == ']') return fault_at_byte("trailing comma", offset());
  if (c == -1) return fault_at_end("EOF while parsing a value");
  return fault_at_byte("trailing characters", offset());
}

// Checks and discards one value by the same rules used to read it, recursing into containers.
// String text goes into scratch_ and is dropped.
bool Reader::skip_value() {
  int c = peek();
  switch (c) {
    case -1: return fault_at_end("EOF while parsing a value");
    case '"': return read_string(scratch_);
    case 'n': return read_literal("null");
    case 't': return read_literal("true");
    case 'f': return read_literal("false");
    case '[': {
      if (!enter()) return false;
      bool first = true;
      for (;;) {
        switch (next_element(first)) {
          case Next::End: return true;
          case Next::Fault: return false;
          case Next::Item:
            if (!skip_value()) return false;
        }
      }
    }
    case '{': {
      if (!enter()) return false;
      bool first = true;
      std::string_view key;
      for (;;) {
        switch (next_member(first, key)) {
          case Next::End: return true;
          case Next::Fault: return false;
          case Next::Item:
            if (!colon() || !skip_value()) return false;
        }
      }
    }
    default: break;
  }
  if (c == '-' || (c >= '0' && c <= '9')) {
    Number n;
    return read_number(n);
  }
  return fault_at_byte("expected value", offset());
}

// Anything other than end of input after the top-level value is refused.
bool Reader::expect_end() {
  if (peek() != -1) return fault_at_byte("trailing characters", offset());
  return true;
}

}  // namespace quorvel::json
