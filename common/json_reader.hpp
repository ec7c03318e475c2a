// The JSON reader of the system: a pull reader over one JSON text that decodes
// straight into records without building a tree. Its fault texts and their
// positions are part of the program's contract (they reach the user unchanged),
// so every syntax rule here is written out by hand.
//
// Positions: a fault at a byte is told as the line and column of that byte; a
// fault at the end of the text as the position just past it. Internally a
// position is the count p of bytes up to and including the byte in question.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::json {

// Where a text comes from. File bytes are also tested for UTF-8 inside strings;
// stored text was valid UTF-8 when it was written and is not tested again.
enum class Source { StoredText, FileBytes };

// Recursion limit: arrays and objects may nest 127 levels deep.
inline constexpr int kMaxDepth = 127;

// A value met where another kind was wanted, for "invalid type: <found>, ...".
struct Found {
  enum Kind { Null, Bool, Signed, Unsigned, Float, String, Sequence, Map };
  Kind kind = Null;
  bool boolean = false;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double f = 0;
  std::string text;
};

std::string describe(const Found& found);
std::string invalid_type(const Found& found, std::string_view wanted);
std::string invalid_value(const Found& found, std::string_view wanted);
std::string invalid_length(std::size_t n, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
// "unknown field `x`, expected one of `a`, `b`, `c`"
std::string unknown_field(std::string_view name, const std::string_view* names, std::size_t count);
// Shortest round-trip decimal without exponent, with ".0" on whole numbers.
std::string format_float(double v);

struct Number {
  enum Kind { Unsigned, Signed, Float };
  Kind kind = Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

class Reader {
 public:
  Reader(std::string_view text, Source source)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), source_(source) {}

  // ---- fault state
  const std::string& fault() const { return fault_; }
  // Records `message` with the position suffix for position p; returns false.
  bool fault_at(std::string_view message, std::size_t p);
  // A fault at the byte with index i.
  bool fault_at_byte(std::string_view message, std::size_t i) { return fault_at(message, i + 1); }
  bool fault_at_end(std::string_view message) { return fault_at(message, size()); }

  // ---- kind faults that a record may put off until its closing brace
  // While deferring, a kind or range fault is noted (the first one only), the
  // offending value is consumed, and reading goes on.
  bool deferring() const { return defer_; }
  void set_deferring(bool on) { defer_ = on; }
  const std::string& deferred() const { return deferred_; }
  bool has_deferred() const { return has_deferred_; }
  void clear_deferred() { has_deferred_ = false; }
  // Notes a fault to be reported later, unless one is noted already.
  void note_deferred(std::string message) {
    if (has_deferred_) return;
    deferred_ = std::move(message);
    has_deferred_ = true;
  }
  // Reports a fault about the value just met. `p` is its position; for a
  // container (whose opening bracket is next) the rest is skipped when deferring.
  bool value_fault(std::string message, std::size_t p, bool container);

  // ---- position and bytes
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
  std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
  // Skips white space; the next byte, or -1 at the end of the text.
  int peek() {
    while (p_ != end_) {
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++p_;
        continue;
      }
      return c;
    }
    return -1;
  }

  // ---- values; each expects white space to have been skipped by peek()
  // At a double quote: reads the string into `out` (escapes resolved).
  bool read_string(std::string& out);
  // At a double quote: the string as a view into the text when it holds no
  // escape, else decoded into an internal buffer that the next call reuses.
  bool read_key(std::string_view& out);
  // At '-' or a digit.
  bool read_number(Number& out);
  // At 't', 'f' or 'n'.
  bool read_literal(std::string_view word);
  // Reads a scalar and describes it, or names the container that starts here
  // without consuming it. Fails with a syntax fault where no value starts.
  bool read_found(Found& out);
  // Reads and drops any value, checking it fully.
  bool skip_value();
  // Only white space may follow.
  bool expect_end();

  // ---- containers
  // At '[' or '{': consumes it, counting the nesting level.
  bool enter();
  enum class Next { Item, End, Fault };
  // Between array elements: Item when an element follows (white space skipped),
  // End after consuming ']'.
  Next next_element(bool& first);
  // Between object members: Item with the member name read into `key`, End
  // after consuming '}'. The caller then calls colon() and reads the value.
  Next next_member(bool& first, std::string_view& key);
  bool colon();
  // After the last element of a record read from an array: ']' must follow;
  // another element is "trailing characters".
  bool end_record_array();

 private:
  bool hex4(unsigned& out);
  bool string_slow(std::string& out);

  const char* begin_;
  const char* p_;
  const char* end_;
  Source source_;
  int depth_ = 0;
  bool defer_ = false;
  bool has_deferred_ = false;
  std::string fault_;
  std::string deferred_;
  std::string key_buffer_;
  std::string scratch_;
};

}  // namespace quorvel::json
