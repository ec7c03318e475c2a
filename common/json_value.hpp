// A parsed JSON value, for the places that need one whole: the argument object
// of a command call and the command-line driver's lines. Records are never
// decoded through it from text; they have the one-pass reader.
//
// Objects keep their members sorted by name in ascending byte order, and a name
// given twice keeps its last value, which is the order in which argument
// decoders meet the members.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/json_reader.hpp"
#include "common/json_writer.hpp"
#include "common/result.hpp"

namespace quorvel::json {

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

class Value {
 public:
  enum class Type { Null, Bool, Signed, Unsigned, Float, String, Array, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(std::int64_t i) {
    if (i >= 0) v_ = static_cast<std::uint64_t>(i);
    else v_ = i;
  }
  Value(int i) : Value(static_cast<std::int64_t>(i)) {}
  Value(std::uint64_t u) : v_(u) {}
  Value(double f) : v_(f) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  // Sorts the members and keeps the last of equal names.
  static Value object(Object members);

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  bool as_bool() const { return std::get<bool>(v_); }
  std::int64_t as_signed() const { return std::get<std::int64_t>(v_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(v_); }
  double as_float() const { return std::get<double>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<ObjectBox>(v_).members; }

  // The member under `name` of an object, or nullptr (also for non-objects).
  const Value* find(std::string_view name) const;

  // How a fault text names this value ("string \"x\"", "sequence", ...).
  Found found() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  struct ObjectBox {
    Object members;
    friend bool operator==(const ObjectBox& a, const ObjectBox& b) { return a.members == b.members; }
  };
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array, ObjectBox> v_;
};

// Reads one JSON text into a value, with the reader's fault texts.
Result<Value> parse_value(std::string_view text, Source source = Source::FileBytes);
// Reads the value at the reader's position (used inside larger texts).
bool read_value(Reader& reader, Value& out);

void write_value(Writer& writer, const Value& value);
std::string to_compact(const Value& value);

}  // namespace quorvel::json
