// Records and their JSON forms, declared once per record as a table of members.
//
// A record type R gets a specialisation of Schema<R>:
//   name            the record's name in fault texts ("struct <name>")
//   fields          its members in declaration order (for a stored record: its
//                   own members only)
//   input           (stored records only) the member holding the input record;
//                   the input's members are written after the first own member
//                   and stand at the top level of the same JSON object
//   deny_unknown    (optional) refuse members the record does not declare
//
// From that table come the compact and pretty encoders, the decoder of stored
// text and file bytes (one pass, no tree), and the decoders of command
// arguments (object and array form) over json::Value.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/json_reader.hpp"
#include "common/json_value.hpp"
#include "common/json_writer.hpp"
#include "common/result.hpp"

namespace quorvel::json {

template <class Rec, class T>
struct Field {
  std::string_view name;
  T Rec::*ptr;
  bool has_default;  // absent on read: the value-initialised T (empty text or list)
};

template <class Rec, class T>
constexpr Field<Rec, T> field(std::string_view name, T Rec::*ptr) {
  return {name, ptr, false};
}
template <class Rec, class T>
constexpr Field<Rec, T> defaulted(std::string_view name, T Rec::*ptr) {
  return {name, ptr, true};
}

template <class R>
struct Schema;

namespace detail {

template <class T, class = void>
struct is_record : std::false_type {};
template <class T>
struct is_record<T, std::void_t<decltype(Schema<T>::fields)>> : std::true_type {};

template <class T, class = void>
struct has_input : std::false_type {};
template <class T>
struct has_input<T, std::void_t<decltype(Schema<T>::input)>> : std::true_type {};

template <class T, class = void>
struct denies_unknown : std::false_type {};
template <class T>
struct denies_unknown<T, std::void_t<decltype(Schema<T>::deny_unknown)>>
    : std::bool_constant<Schema<T>::deny_unknown> {};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class R>
constexpr std::size_t field_count = std::tuple_size_v<std::remove_cv_t<decltype(Schema<R>::fields)>>;

template <class R>
constexpr auto field_names = std::apply(
    [](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; }, Schema<R>::fields);

template <class R>
constexpr auto field_defaults = std::apply(
    [](const auto&... f) { return std::array<bool, sizeof...(f)>{f.has_default...}; }, Schema<R>::fields);

// The index of the member called `name`, or -1. `hint` is the index to try
// first: records are written in declaration order, so a reader that passes the
// index after the last member found mostly hits at once. Length and first byte
// are compared before the bytes, which keeps the misses cheap.
template <class R>
int find_field(std::string_view name, std::size_t hint = 0) {
  constexpr auto& names = field_names<R>;
  if (hint < names.size() && names[hint] == name) return static_cast<int>(hint);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].size() == name.size() && names[i][0] == name[0] && names[i] == name) return static_cast<int>(i);
  return -1;
}

template <class R>
const std::string& struct_word() {
  static const std::string word = "struct " + std::string(Schema<R>::name);
  return word;
}
template <class R>
const std::string& struct_length_word() {
  static const std::string word =
      "struct " + std::string(Schema<R>::name) + " with " + std::to_string(field_count<R>) + " elements";
  return word;
}

template <class R>
using input_t = std::remove_reference_t<decltype(std::declval<R&>().*(Schema<R>::input))>;

}  // namespace detail

// ================================================================ writing

template <class R>
void write_record(Writer& w, const R& rec);

inline void write_field(Writer& w, const std::string& v) { w.string(v); }
inline void write_field(Writer& w, std::int64_t v) { w.integer(v); }
inline void write_field(Writer& w, std::uint32_t v) { w.unsigned_integer(v); }
inline void write_field(Writer& w, std::uint64_t v) { w.unsigned_integer(v); }
inline void write_field(Writer& w, bool v) { w.boolean(v); }
template <class T>
void write_field(Writer& w, const std::vector<T>& items) {
  w.begin_array();
  for (const T& item : items) write_field(w, item);
  w.end_array();
}
template <class R, std::enable_if_t<detail::is_record<R>::value, int> = 0>
void write_field(Writer& w, const R& rec) {
  write_record(w, rec);
}

template <class R>
void write_members(Writer& w, const R& rec, std::size_t from, std::size_t to) {
  std::apply(
      [&](const auto&... f) {
        std::size_t i = 0;
        ((i >= from && i < to ? (w.key(f.name), write_field(w, rec.*(f.ptr)), 0) : 0, ++i), ...);
      },
      Schema<R>::fields);
}

template <class R>
void write_record(Writer& w, const R& rec) {
  w.begin_object();
  if constexpr (detail::has_input<R>::value) {
    write_members(w, rec, 0, 1);
    using In = detail::input_t<R>;
    write_members(w, rec.*(Schema<R>::input), 0, detail::field_count<In>);
    write_members(w, rec, 1, detail::field_count<R>);
  } else {
    write_members(w, rec, 0, detail::field_count<R>);
  }
  w.end_object();
}

// The length of a record's compact text, exact but for escapes in texts and
// the digits of numbers (counted at their widest): the writer's buffer is sized
// from it once, which for the whole data set saves copying tens of megabytes.
template <class R>
std::size_t compact_size_hint(const R& rec);
template <class R, std::enable_if_t<detail::is_record<R>::value, int> = 0>
std::size_t size_hint(const R& rec);

inline std::size_t size_hint(const std::string& v) { return v.size() + 2; }
inline std::size_t size_hint(std::int64_t) { return 20; }
inline std::size_t size_hint(std::uint32_t) { return 10; }
inline std::size_t size_hint(std::uint64_t) { return 20; }
inline std::size_t size_hint(bool) { return 5; }
template <class T>
std::size_t size_hint(const std::vector<T>& items) {
  if (items.empty()) return 2;
  std::size_t n = 1 + items.size();  // brackets and the commas between items
  for (const T& item : items) n += size_hint(item);
  return n;
}
template <class R, std::enable_if_t<detail::is_record<R>::value, int>>
std::size_t size_hint(const R& rec) {
  return compact_size_hint(rec);
}

// Each member with its quoted name, colon and one comma.
template <class R>
std::size_t members_size_hint(const R& rec) {
  std::size_t n = std::apply(
      [&](const auto&... f) { return ((f.name.size() + 4 + size_hint(rec.*(f.ptr))) + ... + std::size_t{0}); },
      Schema<R>::fields);
  if constexpr (detail::has_input<R>::value) n += members_size_hint(rec.*(Schema<R>::input));
  return n;
}

// Braces, less the comma after the last member (every record has members).
template <class R>
std::size_t compact_size_hint(const R& rec) {
  return 1 + members_size_hint(rec);
}

template <class R>
std::string to_compact_record(const R& rec) {
  Writer w(Layout::Compact);
  w.reserve(compact_size_hint(rec));
  write_record(w, rec);
  return w.take();
}

// ================================================================ reading text

namespace detail {

// The value here is not of the wanted kind: describe it and report.
inline bool kind_mismatch(Reader& r, int c, std::string_view wanted) {
  Found f;
  if (c == '[' || c == '{') {
    f.kind = c == '[' ? Found::Sequence : Found::Map;
    return r.value_fault(invalid_type(f, wanted), r.offset(), true);
  }
  if (!r.read_found(f)) return false;
  return r.value_fault(invalid_type(f, wanted), r.offset(), false);
}

inline bool is_number_start(int c) { return c == '-' || (c >= '0' && c <= '9'); }

inline Found number_found(const Number& n) {
  Found f;
  switch (n.kind) {
    case Number::Unsigned: f.kind = Found::Unsigned; f.u = n.u; break;
    case Number::Signed: f.kind = Found::Signed; f.i = n.i; break;
    case Number::Float: f.kind = Found::Float; f.f = n.f; break;
  }
  return f;
}

}  // namespace detail

template <class R>
bool read_record(Reader& r, R& out);

inline bool read_field(Reader& r, std::string& out) {
  int c = r.peek();
  if (c == '"') return r.read_string(out);
  return detail::kind_mismatch(r, c, "a string");
}

inline bool read_field(Reader& r, std::int64_t& out) {
  int c = r.peek();
  if (!detail::is_number_start(c)) return detail::kind_mismatch(r, c, "i64");
  Number n;
  if (!r.read_number(n)) return false;
  if (n.kind == Number::Signed) {
    out = n.i;
    return true;
  }
  if (n.kind == Number::Unsigned && n.u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    out = static_cast<std::int64_t>(n.u);
    return true;
  }
  Found f = detail::number_found(n);
  std::string text = n.kind == Number::Float ? invalid_type(f, "i64") : invalid_value(f, "i64");
  return r.value_fault(std::move(text), r.offset(), false);
}

inline bool read_field(Reader& r, std::uint32_t& out) {
  int c = r.peek();
  if (!detail::is_number_start(c)) return detail::kind_mismatch(r, c, "u32");
  Number n;
  if (!r.read_number(n)) return false;
  if (n.kind == Number::Unsigned && n.u <= 0xFFFFFFFFu) {
    out = static_cast<std::uint32_t>(n.u);
    return true;
  }
  Found f = detail::number_found(n);
  std::string text = n.kind == Number::Float ? invalid_type(f, "u32") : invalid_value(f, "u32");
  return r.value_fault(std::move(text), r.offset(), false);
}

inline bool read_field(Reader& r, bool& out) {
  int c = r.peek();
  if (c == 't') {
    out = true;
    return r.read_literal("true");
  }
  if (c == 'f') {
    out = false;
    return r.read_literal("false");
  }
  return detail::kind_mismatch(r, c, "a boolean");
}

template <class T>
bool read_field(Reader& r, std::vector<T>& out) {
  int c = r.peek();
  if (c != '[') return detail::kind_mismatch(r, c, "a sequence");
  if (!r.enter()) return false;
  out.clear();
  bool first = true;
  for (;;) {
    switch (r.next_element(first)) {
      case Reader::Next::End: return true;
      case Reader::Next::Fault: return false;
      case Reader::Next::Item:
        out.emplace_back();
        if (!read_field(r, out.back())) return false;
    }
  }
}

template <class R, std::enable_if_t<detail::is_record<R>::value, int> = 0>
bool read_field(Reader& r, R& out) {
  return read_record(r, out);
}

namespace detail {

template <class R, std::size_t I>
bool read_field_number(Reader& r, R& out) {
  return read_field(r, out.*(std::get<I>(Schema<R>::fields).ptr));
}

template <class R, std::size_t... I>
constexpr auto make_field_readers(std::index_sequence<I...>) {
  return std::array<bool (*)(Reader&, R&), sizeof...(I)>{&read_field_number<R, I>...};
}

// One reader per member, indexed by its number: a table jump in place of a
// chain of index tests for each member read.
template <class R>
inline constexpr auto field_readers = make_field_readers<R>(std::make_index_sequence<field_count<R>>{});

template <class R>
bool read_field_at(Reader& r, R& out, std::size_t i) {
  return field_readers<R>[i](r, out);
}

template <class R>
bool check_missing(Reader& r, const bool* seen) {
  constexpr auto& names = field_names<R>;
  constexpr auto& defaults = field_defaults<R>;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!seen[i] && !defaults[i]) return r.fault_at(missing_field(names[i]), r.offset());
  return true;
}

template <class R>
bool read_plain_object(Reader& r, R& out) {
  if (!r.enter()) return false;
  constexpr std::size_t N = field_count<R>;
  bool seen[N] = {};
  bool first = true;
  std::string_view key;
  std::size_t hint = 0;
  for (;;) {
    auto next = r.next_member(first, key);
    if (next == Reader::Next::End) break;
    if (next == Reader::Next::Fault) return false;
    int idx = find_field<R>(key, hint);
    if (idx >= 0) hint = static_cast<std::size_t>(idx) + 1;
    if (idx < 0) {
      if constexpr (denies_unknown<R>::value) {
        constexpr auto& names = field_names<R>;
        return r.fault_at(unknown_field(key, names.data(), names.size()), r.offset());
      }
      if (!r.colon() || !r.skip_value()) return false;
      continue;
    }
    if (seen[idx]) return r.fault_at(duplicate_field(field_names<R>[idx]), r.offset());
    seen[idx] = true;
    if (!r.colon() || !read_field_at(r, out, static_cast<std::size_t>(idx))) return false;
  }
  return check_missing<R>(r, seen);
}

template <class R>
bool read_stored_object(Reader& r, R& out) {
  using In = input_t<R>;
  In& input = out.*(Schema<R>::input);
  if (!r.enter()) return false;
  constexpr std::size_t N = field_count<R>;
  constexpr std::size_t M = field_count<In>;
  bool seen[N] = {};
  bool seen_input[M] = {};
  r.clear_deferred();
  bool first = true;
  std::string_view key;
  std::size_t next_own = 0, next_input = 0;  // lookup hints
  for (;;) {
    auto next = r.next_member(first, key);
    if (next == Reader::Next::End) break;
    if (next == Reader::Next::Fault) return false;
    int idx = find_field<R>(key, next_own);
    if (idx >= 0) {
      if (seen[idx]) return r.fault_at(duplicate_field(field_names<R>[idx]), r.offset());
      seen[idx] = true;
      next_own = static_cast<std::size_t>(idx) + 1;
      if (!r.colon() || !read_field_at(r, out, static_cast<std::size_t>(idx))) return false;
      continue;
    }
    // Input members are set aside: their faults count only once the own
    // members are known to be complete, at the closing brace.
    int j = find_field<In>(key, next_input);
    if (j >= 0) next_input = static_cast<std::size_t>(j) + 1;
    if (j >= 0 && seen_input[j]) {
      r.note_deferred(duplicate_field(field_names<In>[j]));
      j = -1;
    }
    if (!r.colon()) return false;
    if (j < 0) {
      if (!r.skip_value()) return false;
      continue;
    }
    seen_input[j] = true;
    r.set_deferring(true);
    bool ok = read_field_at(r, input, static_cast<std::size_t>(j));
    r.set_deferring(false);
    if (!ok) return false;
  }
  if (!check_missing<R>(r, seen)) return false;
  if (r.has_deferred()) return r.fault_at(r.deferred(), r.offset());
  return check_missing<In>(r, seen_input);
}

template <class R>
bool read_plain_array(Reader& r, R& out) {
  if (!r.enter()) return false;
  constexpr std::size_t N = field_count<R>;
  bool first = true;
  for (std::size_t i = 0; i < N; ++i) {
    auto next = r.next_element(first);
    if (next == Reader::Next::Fault) return false;
    if (next == Reader::Next::End) {
      for (std::size_t k = i; k < N; ++k)
        if (!field_defaults<R>[k]) return r.fault_at(invalid_length(k, struct_length_word<R>()), r.offset());
      return true;
    }
    if (!read_field_at(r, out, i)) return false;
  }
  return r.end_record_array();
}

}  // namespace detail

template <class R>
bool read_record(Reader& r, R& out) {
  int c = r.peek();
  if (c == '{') {
    if constexpr (detail::has_input<R>::value) return detail::read_stored_object(r, out);
    else return detail::read_plain_object(r, out);
  }
  if constexpr (!detail::has_input<R>::value) {
    if (c == '[') return detail::read_plain_array(r, out);
  }
  return detail::kind_mismatch(r, c, detail::struct_word<R>());
}

// Decodes one whole JSON text (stored text or file bytes) into a record.
template <class R>
Result<R> decode_record_text(std::string_view text, Source source) {
  Reader r(text, source);
  // Read into the result's own record, so that it is not moved afterwards.
  Result<R> result{R{}};
  if (!read_record(r, result.value()) || !r.expect_end()) result = fail(r.fault());
  return result;
}

// ================================================================ reading arguments

template <class R, std::enable_if_t<detail::is_record<R>::value, int> = 0>
bool from_value(const Value& v, R& out, std::string& fault);

inline bool from_value(const Value& v, std::string& out, std::string& fault) {
  if (v.is_string()) {
    out = v.as_string();
    return true;
  }
  fault = invalid_type(v.found(), "a string");
  return false;
}

inline bool from_value(const Value& v, std::int64_t& out, std::string& fault) {
  if (v.type() == Value::Type::Signed) {
    out = v.as_signed();
    return true;
  }
  if (v.type() == Value::Type::Unsigned) {
    if (v.as_unsigned() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      out = static_cast<std::int64_t>(v.as_unsigned());
      return true;
    }
    fault = invalid_value(v.found(), "i64");
    return false;
  }
  fault = invalid_type(v.found(), "i64");
  return false;
}

inline bool from_value(const Value& v, std::uint32_t& out, std::string& fault) {
  if (v.type() == Value::Type::Unsigned && v.as_unsigned() <= 0xFFFFFFFFu) {
    out = static_cast<std::uint32_t>(v.as_unsigned());
    return true;
  }
  bool integer = v.type() == Value::Type::Unsigned || v.type() == Value::Type::Signed;
  fault = integer ? invalid_value(v.found(), "u32") : invalid_type(v.found(), "u32");
  return false;
}

inline bool from_value(const Value& v, bool& out, std::string& fault) {
  if (v.type() == Value::Type::Bool) {
    out = v.as_bool();
    return true;
  }
  fault = invalid_type(v.found(), "a boolean");
  return false;
}

template <class T>
bool from_value(const Value& v, std::vector<T>& out, std::string& fault) {
  if (!v.is_array()) {
    fault = invalid_type(v.found(), "a sequence");
    return false;
  }
  out.clear();
  out.reserve(v.as_array().size());
  for (const Value& item : v.as_array()) {
    out.emplace_back();
    if (!from_value(item, out.back(), fault)) return false;
  }
  return true;
}

namespace detail {

template <class R, std::size_t I>
bool value_field_number(const Value& v, R& out, std::string& fault) {
  return from_value(v, out.*(std::get<I>(Schema<R>::fields).ptr), fault);
}

template <class R, std::size_t... I>
constexpr auto make_value_readers(std::index_sequence<I...>) {
  return std::array<bool (*)(const Value&, R&, std::string&), sizeof...(I)>{&value_field_number<R, I>...};
}

// One argument decoder per member, indexed by its number, like field_readers.
template <class R>
inline constexpr auto value_readers = make_value_readers<R>(std::make_index_sequence<field_count<R>>{});

template <class R>
bool value_field_at(const Value& v, R& out, std::size_t i, std::string& fault) {
  return value_readers<R>[i](v, out, fault);
}

}  // namespace detail

// The object form of an argument: members in sorted order, unknown ones ignored,
// then the first absent member in declaration order.
template <class R>
bool record_from_object(const Value& v, R& out, std::string& fault) {
  static_assert(!detail::has_input<R>::value, "stored records are never arguments");
  constexpr std::size_t N = detail::field_count<R>;
  bool seen[N] = {};
  for (const auto& [name, item] : v.as_object()) {
    int idx = detail::find_field<R>(name);
    if (idx < 0) {
      if constexpr (detail::denies_unknown<R>::value) {
        constexpr auto& names = detail::field_names<R>;
        fault = unknown_field(name, names.data(), names.size());
        return false;
      }
      continue;
    }
    seen[idx] = true;
    if (!detail::value_field_at(item, out, static_cast<std::size_t>(idx), fault)) return false;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i] && !detail::field_defaults<R>[i]) {
      fault = missing_field(detail::field_names<R>[i]);
      return false;
    }
  }
  return true;
}

// The array form of an argument: members by position, exactly as many.
template <class R>
bool record_from_array(const Value& v, R& out, std::string& fault) {
  constexpr std::size_t N = detail::field_count<R>;
  const Array& items = v.as_array();
  for (std::size_t i = 0; i < N; ++i) {
    if (i >= items.size()) {
      for (std::size_t k = i; k < N; ++k) {
        if (!detail::field_defaults<R>[k]) {
          fault = invalid_length(k, detail::struct_length_word<R>());
          return false;
        }
      }
      return true;
    }
    if (!detail::value_field_at(items[i], out, i, fault)) return false;
  }
  if (items.size() > N) {
    fault = invalid_length(items.size(), "fewer elements in array");
    return false;
  }
  return true;
}

template <class R, std::enable_if_t<detail::is_record<R>::value, int>>
bool from_value(const Value& v, R& out, std::string& fault) {
  if (v.is_object()) return record_from_object(v, out, fault);
  if (v.is_array()) return record_from_array(v, out, fault);
  fault = invalid_type(v.found(), detail::struct_word<R>());
  return false;
}

template <class R>
Result<R> decode_record_object(const Value& v) {
  R out{};
  std::string fault;
  if (!v.is_object()) return fail(invalid_type(v.found(), detail::struct_word<R>()));
  if (!record_from_object(v, out, fault)) return fail(std::move(fault));
  return out;
}

template <class R>
Result<R> decode_record_array(const Value& v) {
  R out{};
  std::string fault;
  if (!v.is_array()) return fail(invalid_type(v.found(), detail::struct_word<R>()));
  if (!record_from_array(v, out, fault)) return fail(std::move(fault));
  return out;
}

template <class R>
Result<R> decode_record_arg(const Value& v) {
  R out{};
  std::string fault;
  if (!from_value(v, out, fault)) return fail(std::move(fault));
  return out;
}

}  // namespace quorvel::json
