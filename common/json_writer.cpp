/*
 * Writes JSON text token by token into one string. stack_ holds one frame per open container and
 * records whether it has an element yet, which decides when a comma is needed. after_key_ tells
 * the next value that key has already written the separator and the indent. Begin and end calls
 * must pair, and within an object each value must follow its key.
 */
#include "common/json_writer.hpp"

#include <charconv>
#include <cstring>

namespace quorvel::json {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  const char* p = text.data();
  const char* end = p + text.size();
  const char* run = p;
  for (; p != end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Bytes that need no escape are copied in runs rather than one at a time; the pending run is
    // flushed before each escape.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0a: out += "\\n"; break;
      case 0x0c: out += "\\f"; break;
      case 0x0d: out += "\\r"; break;
      default: {
        char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0x0f]};
        out.append(esc, 6);
      }
    }
    run = p + 1;
  }
  out.append(run, end);
  out.push_back('"');
}

void Writer::newline_indent(std::size_t level) {
  out_.push_back('\n');
  out_.append(level * 2, ' ');
}

void Writer::before_value() {
  // A value right after a key gets no comma and no line break, because key already wrote them.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A top-level value has no separator.
  if (stack_.empty()) return;
  Frame& f = stack_.back();
  if (!f.empty) out_.push_back(',');
  f.empty = false;
  // The indent depth is the number of open containers, so an element inside one array gets two
  // spaces.
  if (layout_ == Layout::Pretty) newline_indent(stack_.size());
}

void Writer::key(std::string_view name) {
  Frame& f = stack_.back();
  if (!f.empty) out_.push_back(',');
  f.empty = false;
  if (layout_ == Layout::Pretty) newline_indent(stack_.size());
  append_escaped(out_, name);
  out_ += layout_ == Layout::Pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::open(char c) {
  before_value();
  out_.push_back(c);
  stack_.push_back(Frame{});
}

void Writer::close(char c) {
  bool empty = stack_.back().empty;
  stack_.pop_back();
  // An empty container closes right after its opener, giving "[]". After the pop the size is the
  // parent's depth, so the closing bracket lines up with its opener.
  if (!empty && layout_ == Layout::Pretty) newline_indent(stack_.size());
  out_.push_back(c);
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::string(std::string_view text) {
  before_value();
  append_escaped(out_, text);
}

void Writer::integer(std::int64_t v) {
  before_value();
  // 24 bytes hold the longest int64 text, "-9223372036854775808", which has 20 characters.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void Writer::unsigned_integer(std::uint64_t v) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void Writer::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::floating(double v) {
  before_value();
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  out_ += s;
  // A whole number such as 3.0 prints as "3" and becomes "3.0"; "1e+20" already has an 'e' and
  // stays as it is.
  if (s.find_first_of(".e") == std::string_view::npos) out_ += ".0";
}

}  // namespace quorvel::json
