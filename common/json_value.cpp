/*
 * Builds, compares, reads and writes whole JSON values held in one variant. Value::object sorts
 * members by name and keeps the last of each duplicate, and find depends on that order for its
 * binary search. read_value walks a Reader recursively: it handles arrays and objects itself and
 * leaves scalars to the reader's read_found. parse_value adds the check for the end of the text
 * and turns a failure into the reader's fault text. write_value and to_compact go the other way,
 * driving a Writer through the same cases.
 */
#include "common/json_value.hpp"

#include <algorithm>

namespace quorvel::json {

Value Value::object(Object members) {
  // Stable sort, then keep the last of each run of equal names.
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.first < b.first; });
  Object unique;
  unique.reserve(members.size());
  for (auto& m : members) {
    // Equal names are adjacent after sorting, so overwriting the previous entry is enough to
    // collapse each run.
    if (!unique.empty() && unique.back().first == m.first) unique.back().second = std::move(m.second);
    else unique.push_back(std::move(m));
  }
  Value v;
  v.v_ = ObjectBox{std::move(unique)};
  return v;
}

const Value* Value::find(std::string_view name) const {
  if (!is_object()) return nullptr;
  const Object& members = as_object();
  // The binary search is only valid on the ascending order that object() sets up. lower_bound
  // stops at the first name not less than `name`, so a different name there means the member is
  // absent.
  auto it = std::lower_bound(members.begin(), members.end(), name,
                             [](const Member& m, std::string_view n) { return m.first < n; });
  if (it == members.end() || it->first != name) return nullptr;
  return &it->second;
}

Found Value::found() const {
  Found f;
  switch (type()) {
    case Type::Null: f.kind = Found::Null; break;
    case Type::Bool: f.kind = Found::Bool; f.boolean = as_bool(); break;
    case Type::Signed: f.kind = Found::Signed; f.i = as_signed(); break;
    case Type::Unsigned: f.kind = Found::Unsigned; f.u = as_unsigned(); break;
    case Type::Float: f.kind = Found::Float; f.f = as_float(); break;
    case Type::String: f.kind = Found::String; f.text = as_string(); break;
    // Containers carry no payload in Found, only their kind.
    case Type::Array: f.kind = Found::Sequence; break;
    case Type::Object: f.kind = Found::Map; break;
  }
  return f;
}

// Variant equality compares the alternative first and then the contents. The int64 constructor
// stores non-negative numbers as unsigned, so Value(5) equals Value(std::uint64_t{5}).
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

bool read_value(Reader& r, Value& out) {
  int c = r.peek();
  if (c == '[') {
    // On a failed enter, or any later failure, false is returned with `out` untouched, and the
    // fault stays in the reader for parse_value to report.
    if (!r.enter()) return false;
    Array items;
    bool first = true;
    for (;;) {
      switch (r.next_element(first)) {
        case Reader::Next::End: out = Value(std::move(items)); return true;
        case Reader::Next::Fault: return false;
        case Reader::Next::Item:
          // The element is added first and then read in place, so nested values go straight into
          // the array.
          items.emplace_back();
          if (!read_value(r, items.back())) return false;
      }
    }
  }
  if (c == '{') {
    if (!r.enter()) return false;
    Object members;
    bool first = true;
    std::string_view key;
    for (;;) {
      switch (r.next_member(first, key)) {
        // Duplicate names read from the text collapse here, and the last one wins.
        case Reader::Next::End: out = Value::object(std::move(members)); return true;
        case Reader::Next::Fault: return false;
        case Reader::Next::Item:
          // The key is copied into an owned string because the Object must own its names.
          members.emplace_back(std::string(key), Value());
          if (!r.colon() || !read_value(r, members.back().second)) return false;
      }
    }
  }
  Found f;
  if (!r.read_found(f)) return false;
  switch (f.kind) {
    case Found::Null: out = Value(); break;
    case Found::Bool: out = Value(f.boolean); break;
    case Found::Signed: out = Value(f.i); break;
    case Found::Unsigned: out = Value(f.u); break;
    case Found::Float: out = Value(f.f); break;
    case Found::String: out = Value(std::move(f.text)); break;
    default: break;  // containers handled above
  }
  return true;
}

Result<Value> parse_value(std::string_view text, Source source) {
  Reader r(text, source);
  Value v;
  // expect_end makes a text with trailing content after one value, such as "1 2", fail.
  if (!read_value(r, v) || !r.expect_end()) return fail(r.fault());
  return v;
}

void write_value(Writer& w, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: w.null(); break;
    case Value::Type::Bool: w.boolean(v.as_bool()); break;
    case Value::Type::Signed: w.integer(v.as_signed()); break;
    case Value::Type::Unsigned: w.unsigned_integer(v.as_unsigned()); break;
    case Value::Type::Float: w.floating(v.as_float()); break;
    case Value::Type::String: w.string(v.as_string()); break;
    case Value::Type::Array:
      w.begin_array();
      for (const Value& item : v.as_array()) write_value(w, item);
      w.end_array();
      break;
    case Value::Type::Object:
      w.begin_object();
      // Members come out in ascending name order, so equal values always give the same text.
      for (const auto& [name, item] : v.as_object()) {
        w.key(name);
        write_value(w, item);
      }
      w.end_object();
      break;
  }
}

std::string to_compact(const Value& v) {
  Writer w;
  write_value(w, v);
  return w.take();
}

}  // namespace quorvel::json
