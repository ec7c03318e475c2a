// Results as values: every fallible function of the system returns either its
// value or one message text (German for the store's own messages, the facility's
// own text for file system, database and JSON faults). Nothing crosses a module
// boundary as an exception.
#pragma once

#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvel {

// The message text of a failed operation. A distinct type so that a Result of a
// text can tell its value from its error.
struct ErrorText {
  std::string text;
};

inline ErrorText fail(std::string text) { return ErrorText{std::move(text)}; }

// The system's own message for an errno value, as the failure's text.
inline ErrorText fail_errno(int err) { return fail(std::generic_category().message(err)); }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(ErrorText error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(v_).text; }
  ErrorText take_error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, ErrorText> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(ErrorText error) : error_(std::move(error.text)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }
  ErrorText take_error() && { return ErrorText{std::move(error_)}; }

 private:
  std::string error_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace quorvel

// Early return on failure: `QV_TRY(x, expr)` declares x from a Result's value,
// `QV_CHECK(expr)` forwards a failed Status.
#define QV_CONCAT_INNER(a, b) a##b
#define QV_CONCAT(a, b) QV_CONCAT_INNER(a, b)
#define QV_TRY(decl, expr)                                               \
  auto QV_CONCAT(qv_result_, __LINE__) = (expr);                         \
  if (!QV_CONCAT(qv_result_, __LINE__).ok())                             \
    return std::move(QV_CONCAT(qv_result_, __LINE__)).take_error();      \
  decl = std::move(QV_CONCAT(qv_result_, __LINE__)).value()
#define QV_CHECK(expr)                                                   \
  do {                                                                   \
    auto qv_status_ = (expr);                                            \
    if (!qv_status_.ok()) return std::move(qv_status_).take_error();     \
  } while (0)
