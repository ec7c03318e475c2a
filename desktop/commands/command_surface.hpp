// The mechanism behind dispatch_command: a command is one declarative row of
// name, parameters in fetch order and body. The dispatcher fetches and decodes
// the parameters, refuses the call with the exact rejection text at the first
// one that cannot be fetched (the body then does not run), and encodes the
// body's answer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.hpp"
#include "desktop/commands/dispatch.hpp"
#include "desktop/records/records.hpp"

namespace quorvel::commands {

enum class ArgKind {
  State,         // the registered application state
  App,           // the application handle (the file dialogs)
  Text,          // a JSON string
  OptionalText,  // absent, null or a JSON string
  Bool,          // a JSON boolean
  TextList,      // a JSON array of strings
  ArticleInput,
  SaleInput,
  ExpenseInput,
  TaskInput,
  SettingsPatch,
  SavedView,
};

struct Param {
  ArgKind kind;
  std::string_view key;  // the JSON key; unused for State and App
};

inline constexpr Param state_param{ArgKind::State, "state"};
inline constexpr Param app_param{ArgKind::App, "app"};

using ArgValue = std::variant<std::monostate, std::string, std::optional<std::string>, bool,
                              std::vector<std::string>, quorvel::ArticleInput, quorvel::SaleInput,
                              quorvel::ExpenseInput, quorvel::TaskInput, quorvel::SettingsPatch, quorvel::SavedView>;

// The fetched arguments of one call, handed to its body.
class Args {
 public:
  Args(const Env& env) : env_(env) {}

  AppState& state() const { return *env_.state; }
  FileDialogs& dialogs() const { return *env_.dialogs; }

  const std::string& text(std::string_view key) const { return get<std::string>(key); }
  const std::optional<std::string>& optional_text(std::string_view key) const {
    return get<std::optional<std::string>>(key);
  }
  bool flag(std::string_view key) const { return get<bool>(key); }
  const std::vector<std::string>& texts(std::string_view key) const { return get<std::vector<std::string>>(key); }
  template <class R>
  const R& record(std::string_view key) const {
    return get<R>(key);
  }

  void add(std::string_view key, ArgValue value) { values_.emplace_back(key, std::move(value)); }

 private:
  template <class T>
  const T& get(std::string_view key) const {
    for (const auto& [k, v] : values_)
      if (k == key) return std::get<T>(v);
    std::abort();  // a body asked for a key its row does not declare
  }

  const Env& env_;
  std::vector<std::pair<std::string_view, ArgValue>> values_;
};

// A body answers the result's compact JSON text, or an error text.
using Body = Result<std::string> (*)(const Args& args);

struct Command {
  std::string_view name;
  std::vector<Param> params;
  Body body;
};

// JSON answers of the bodies.
inline std::string json_null() { return "null"; }
inline std::string json_bool(bool v) { return v ? "true" : "false"; }
inline std::string json_count(std::uint64_t n) { return std::to_string(n); }
std::string json_text(std::string_view text);

// Runs `call` against `table`; nullopt when no row has the call's name.
std::optional<Answer> dispatch(std::span<const Command> table, const Env& env, const Call& call);

}  // namespace quorvel::commands
