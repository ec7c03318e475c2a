// The command channel: routing between the shell's facilities and the command
// dispatcher, the not-found and malformed-message answers, and calls answered
// one at a time in arrival order, also when one arrives while another runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/shell/channel.hpp"

namespace quorvel::shell {
namespace {

// Records each reply as "tag ok text" or "tag err text", so one vector shows the order of answers
// across several callers.
struct Recorder {
  std::vector<std::string> replies;
  // The callback captures `this`, so the Recorder must outlive every Respond it hands out,
  // including any that a facility holds on to.
  Respond respond(const std::string& tag) {
    return [this, tag](ChannelReply r) { replies.push_back(tag + (r.ok ? " ok " : " err ") + r.text); };
  }
};

// Claims only "update_check" and keeps that call's responder without calling it, so the test
// decides when the answer goes out. For any other name it returns false, which leaves the call to
// the dispatcher.
struct EchoFacility : ShellFacility {
  std::vector<Respond> held;
  bool handle(std::string_view name, const json::Value&, Respond respond) override {
    if (name != "update_check") return false;
    held.push_back(std::move(respond));
    return true;
  }
};

TEST(ChannelTest, AnswersKnownCommandsAndRejectsUnknownAndMalformedOnes) {
  Recorder rec;
  std::vector<std::string> seen;
  // The dispatcher logs each call's name, its compact arguments and a "bytes" marker when the call
  // has a bytes payload. It answers two names and returns nullopt for every other one, which the
  // channel must turn into the "Command <name> not found" error.
  CommandChannel channel(
      [&](const commands::Env&, const commands::Call& call) -> std::optional<commands::Answer> {
        seen.push_back(std::string(call.name) + " " + json::to_compact(call.args) + (call.bytes_payload ? " bytes" : ""));
        if (call.name == "data_path") return commands::Answer{true, "\"/tmp/x\""};
        if (call.name == "delete_task") return commands::Answer{false, "Aufgabe nicht gefunden."};
        return std::nullopt;
      },
      nullptr);
  channel.open();
  // After open(), each message must get exactly one reply before submit returns. Names are matched
  // exactly, so a different case or a trailing space is not found. A message with no string "cmd",
  // one that is not an object, or text that is not JSON gets the invalid-message reply.
  struct Case {
    const char* message;
    bool bytes;
    const char* reply;
  } cases[] = {
      {R"({"cmd":"data_path"})", false, "c ok \"/tmp/x\""},
      {R"({"cmd":"data_path","args":{"a":1}})", false, "c ok \"/tmp/x\""},
      {R"({"cmd":"delete_task","args":{"id":"x"}})", false, "c err Aufgabe nicht gefunden."},
      {R"({"cmd":"Data_path","args":{}})", false, "c err Command Data_path not found"},
      {R"({"cmd":"data_path ","args":{}})", false, "c err Command data_path  not found"},
      {R"({"cmd":"data_path","args":{"0":1}})", true, "c ok \"/tmp/x\""},
      {R"({"args":{}})", false, "c err Ungültige Nachricht an die App."},
      {R"({"cmd":5})", false, "c err Ungültige Nachricht an die App."},
      {R"("data_path")", false, "c err Ungültige Nachricht an die App."},
      {"not json", false, "c err Ungültige Nachricht an die App."},
  };
  for (const Case& c : cases) {
    rec.replies.clear();
    channel.submit(c.message, c.bytes, rec.respond("c"));
    ASSERT_EQ(rec.replies.size(), 1u) << c.message;
    EXPECT_EQ(rec.replies[0], c.reply) << c.message;
  }
  // seen[0] shows that a message without "args" reaches the dispatcher with "{}". seen[5] is the
  // sixth case because the two not-found names were dispatched too, and its bytes marker comes
  // from submit's second argument.
  EXPECT_EQ(seen[0], "data_path {}");
  EXPECT_EQ(seen[1], "data_path {\"a\":1}");
  EXPECT_EQ(seen[5], "data_path {\"0\":1} bytes");
}

// Calls submitted before open() get no reply. open() then runs them in the order they were
// submitted, and each call's Env carries the state pointer registered before opening.
TEST(ChannelTest, HoldsCallsUntilOpenedAndHandsTheRegisteredStateToEveryCall) {
  Recorder rec;
  // An address that is only compared; the dispatcher never dereferences it.
  auto* state = reinterpret_cast<AppState*>(0x1000);
  std::vector<const AppState*> states;
  CommandChannel channel(
      [&](const commands::Env& env, const commands::Call& call) -> std::optional<commands::Answer> {
        states.push_back(env.state);
        return commands::Answer{true, "\"" + std::string(call.name) + "\""};
      },
      nullptr);
  channel.submit(R"({"cmd":"load_data"})", false, rec.respond("1"));
  channel.submit(R"({"cmd":"data_path"})", false, rec.respond("2"));
  EXPECT_TRUE(rec.replies.empty());
  channel.register_state(state);
  channel.open();
  EXPECT_EQ(rec.replies, (std::vector<std::string>{"1 ok \"load_data\"", "2 ok \"data_path\""}));
  EXPECT_EQ(states, (std::vector<const AppState*>{state, state}));
}

TEST(ChannelTest, ACallArrivingWhileAnotherRunsWaitsForItsAnswer) {
  Recorder rec;
  std::vector<std::string> order;
  CommandChannel* self = nullptr;
  // `self` can only be set once the channel exists, because the lambda needs the very channel it
  // is handed to.
  CommandChannel channel(
      [&](const commands::Env&, const commands::Call& call) -> std::optional<commands::Answer> {
        order.push_back("start " + std::string(call.name));
        // What a file dialog's nested main loop lets through: new calls from the page.
        if (call.name == "export_file") {
          // These nested submits must not run inside the current call. The expected order shows
          // export_file ending before load_data starts, and replies arrive in the order of
          // arrival.
          self->submit(R"({"cmd":"load_data"})", false, rec.respond("inner"));
          self->submit(R"({"cmd":"data_path"})", false, rec.respond("inner2"));
        }
        order.push_back("end " + std::string(call.name));
        return commands::Answer{true, "null"};
      },
      nullptr);
  self = &channel;
  channel.open();
  channel.submit(R"({"cmd":"export_file","args":{"kind":"articles"}})", false, rec.respond("outer"));
  EXPECT_EQ(order, (std::vector<std::string>{"start export_file", "end export_file", "start load_data", "end load_data",
                                             "start data_path", "end data_path"}));
  EXPECT_EQ(rec.replies, (std::vector<std::string>{"outer ok null", "inner ok null", "inner2 ok null"}));
}

// A facility sees its command names before the dispatcher and takes them even before open(). Since
// `dispatched` stays at 1, update_check never reached the dispatcher.
TEST(ChannelTest, ShellFacilitiesAnswerTheirOwnNamesWithoutTheDispatcher) {
  Recorder rec;
  EchoFacility updates;
  int dispatched = 0;
  CommandChannel channel(
      [&](const commands::Env&, const commands::Call&) -> std::optional<commands::Answer> {
        ++dispatched;
        return commands::Answer{true, "1"};
      },
      nullptr);
  channel.add_facility(&updates);
  // The update check may start before the setup step has opened the store's queue.
  channel.submit(R"({"cmd":"update_check","args":{"timeout":10000}})", false, rec.respond("u"));
  ASSERT_EQ(updates.held.size(), 1u);
  channel.open();
  channel.submit(R"({"cmd":"load_data"})", false, rec.respond("l"));
  // The held responder is answered only now, after load_data has replied, so a facility's reply
  // goes out when it completes rather than in arrival order.
  updates.held[0]({true, "null"});
  EXPECT_EQ(dispatched, 1);
  EXPECT_EQ(rec.replies, (std::vector<std::string>{"l ok 1", "u ok null"}));
}

TEST(AsciiJsonTest, WritesEveryCharacterBeyondAsciiAsAnEscapeThatParsesToTheSameText) {
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"ASCII stays as it is", R"({"name":"Jacke \"blau\"\\","n":1})", R"({"name":"Jacke \"blau\"\\","n":1})"},
      {"two bytes", "[\"K\xc3\xa4se\"]", R"(["K\u00e4se"])"},
      {"three bytes", "[\"5 \xe2\x82\xac \xe2\x80\x93 gut\"]", R"(["5 \u20ac \u2013 gut"])"},
      {"four bytes: a surrogate pair", "[\"\xf0\x9f\x98\x80!\"]", R"(["\ud83d\ude00!"])"},
  };
  for (const Case& c : cases) {
    std::string page = ascii_json(c.text);
    EXPECT_EQ(page, c.expected) << c.label;
    Result<json::Value> original = json::parse_value(c.text);
    Result<json::Value> crossed = json::parse_value(page);
    ASSERT_TRUE(original.ok() && crossed.ok()) << c.label;
    EXPECT_EQ(json::to_compact(*crossed), json::to_compact(*original)) << c.label;
  }
  // Bytes that are no UTF-8 are left for the web view to replace.
  EXPECT_EQ(ascii_json("[\"a\xff\xc3\xa4\"]"), "[\"a\xff\\u00e4\"]");
}

}  // namespace
}  // namespace quorvel::shell
