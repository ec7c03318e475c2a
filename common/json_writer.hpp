// The JSON writer of the system. Compact text has no white space outside
// strings; pretty text indents two spaces per level, puts ": " after a member
// name, writes empty containers as "[]" and "{}" and ends without a line break.
// Only the double quote, the backslash and the bytes 0x00 to 0x1F are escaped;
// every other byte, non-ASCII text included, is copied as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::json {

enum class Layout { Compact, Pretty };

// Appends `text` as a JSON string (quotes included) to `out`.
void append_escaped(std::string& out, std::string_view text);

class Writer {
 public:
  explicit Writer(Layout layout = Layout::Compact) : layout_(layout) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Starts a member of the current object; its value follows.
  void key(std::string_view name);

  void string(std::string_view text);
  void integer(std::int64_t v);
  void unsigned_integer(std::uint64_t v);
  void boolean(bool v);
  void null();
  // Shortest text that reads back to the same double, with ".0" added to whole
  // numbers so that it reads back as floating point.
  void floating(double v);

  // Room for `bytes` of text ahead, so that a large text is written into one
  // buffer instead of being copied on every growth.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }
  Layout layout() const { return layout_; }

 private:
  void before_value();
  void open(char c);
  void close(char c);
  void newline_indent(std::size_t level);

  struct Frame {
    bool empty = true;
  };
  Layout layout_;
  std::string out_;
  std::vector<Frame> stack_;
  bool after_key_ = false;
};

}  // namespace quorvel::json
