/*
 * Turns one call into one answer: it finds the row whose name equals the call's name byte for
 * byte, fetches each declared parameter in row order into an Args, and runs the body only once
 * every fetch has succeeded. The first parameter that cannot be fetched ends the call with a
 * rejection that names its key and the command. A body's own error text passes through unchanged,
 * and an exception thrown by the body becomes a failed answer instead of ending the program.
 */
#include "desktop/commands/command_surface.hpp"

#include "common/json_record.hpp"

#include <exception>

namespace quorvel::commands {
namespace {

// Builds the lead-in of every argument fault, e.g. key "id" and command "echo" give "invalid args
// `id` for command `echo`: "; both names are inserted without escaping.
std::string prefix(std::string_view key, std::string_view command) {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  return out;
}

template <class R>
Result<ArgValue> record_arg(const json::Value& v) {
  QV_TRY(R rec, json::decode_record_arg<R>(v));
  return ArgValue(std::move(rec));
}

// Decodes the value found under a key by the parameter's kind; the fault text
// comes without the prefix.
Result<ArgValue> decode(ArgKind kind, const json::Value& v) {
  // from_value fills this only when it returns false, and that text becomes the fault after the
  // prefix.
  std::string fault;
  switch (kind) {
    case ArgKind::Text:
    case ArgKind::OptionalText: {
      std::string s;
      if (!json::from_value(v, s, fault)) return fail(fault);
      // OptionalText reaches this point only with a present, non-null value (fetch handles the
      // other cases), so a number here fails just as it would for Text.
      if (kind == ArgKind::Text) return ArgValue(std::move(s));
      return ArgValue(std::optional<std::string>(std::move(s)));
    }
    case ArgKind::Bool: {
      bool b = false;
      if (!json::from_value(v, b, fault)) return fail(fault);
      return ArgValue(b);
    }
    case ArgKind::TextList: {
      std::vector<std::string> list;
      if (!json::from_value(v, list, fault)) return fail(fault);
      return ArgValue(std::move(list));
    }
    case ArgKind::ArticleInput: return record_arg<quorvel::ArticleInput>(v);
    case ArgKind::SaleInput: return record_arg<quorvel::SaleInput>(v);
    case ArgKind::ExpenseInput: return record_arg<quorvel::ExpenseInput>(v);
    case ArgKind::TaskInput: return record_arg<quorvel::TaskInput>(v);
    case ArgKind::SettingsPatch: return record_arg<quorvel::SettingsPatch>(v);
    case ArgKind::SavedView: return record_arg<quorvel::SavedView>(v);
    // State and App never get here, because fetch returns for them before decoding; the final fail
    // covers them and any kind the switch does not list.
    case ArgKind::State:
    case ArgKind::App: break;
  }
  return fail("unreachable argument kind");
}

// Fetches one parameter into `args`, or answers the rejection text.
Status fetch(const Param& p, const Env& env, const Call& call, Args& args) {
  // Only checks that the state was registered; nothing is stored in args, and the body reads the
  // state from env through Args::state(). Rows that put state_param first are therefore refused
  // for an unregistered state before any argument is looked at.
  if (p.kind == ArgKind::State) {
    if (env.state == nullptr) {
      return fail("state not managed for field `state` on command `" + std::string(call.name) +
                  "`. You must call `.manage()` before using this command");
    }
    return {};
  }
  if (p.kind == ArgKind::App) return {};
  // The rejection falls on the first parameter that needs a JSON key, so a row with only State and
  // App parameters, or none at all, still runs with a bytes payload.
  if (call.bytes_payload) {
    return fail(prefix(p.key, call.name) + "command " + std::string(call.name) + " expected a value for key " +
                std::string(p.key) + " but the IPC call used a bytes payload");
  }
  // Per Call's rule, a non-object argument value has no keys, so "[1,2]" ends in "missing required
  // key".
  const json::Value* v = call.args.find(p.key);
  // Absent and null both become an empty optional. For any other kind, null is passed on to decode
  // and fails with "invalid type: null".
  if (p.kind == ArgKind::OptionalText && (v == nullptr || v->is_null())) {
    args.add(p.key, std::optional<std::string>());
    return {};
  }
  if (v == nullptr) {
    return fail(prefix(p.key, call.name) + "command " + std::string(call.name) + " missing required key " +
                std::string(p.key));
  }
  auto value = decode(p.kind, *v);
  if (!value.ok()) return fail(prefix(p.key, call.name) + value.error());
  args.add(p.key, std::move(value).value());
  return {};
}

}  // namespace

std::string json_text(std::string_view text) {
  std::string out;
  json::append_escaped(out, text);
  return out;
}

// Linear search in table order; the first row whose name matches wins. Answers nullopt for an
// unknown name so that the shell can answer not_found_text.
std::optional<Answer> dispatch(std::span<const Command> table, const Env& env, const Call& call) {
  const Command* command = nullptr;
  for (const Command& c : table) {
    if (c.name == call.name) {
      command = &c;
      break;
    }
  }
  if (command == nullptr) return std::nullopt;

  Args args(env);
  for (const Param& p : command->params) {
    Status fetched = fetch(p, env, call, args);
    // Stops at the first failing parameter: later parameters are not fetched and the body does not
    // run.
    if (!fetched.ok()) return Answer{false, fetched.error()};
  }
  // An operation that ends abnormally has already poisoned the lock it held;
  // the call itself is answered as failed rather than ending the program.
  try {
    Result<std::string> result = command->body(args);
    if (!result.ok()) return Answer{false, result.error()};
    return Answer{true, std::move(result).value()};
  } catch (const std::exception& e) {
    // The exception text is appended, e.g. a runtime_error("kaputt") answers "Interner Fehler:
    // kaputt"; a body's std::get on a parameter of another kind lands here too.
    return Answer{false, std::string("Interner Fehler: ") + e.what()};
  } catch (...) {
    return Answer{false, "Interner Fehler"};
  }
}

// The name goes in unchanged, so "echo " gives "Command echo  not found" with two spaces.
std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace quorvel::commands
