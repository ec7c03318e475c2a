/*
 * Drives dispatch against a table of its own, whose bodies count their runs in body_runs, so that
 * each case can check the exact answer text and whether the body ran. The cases cover the fault
 * wording for each kind, the rule that the first failing parameter stops the call, exceptions
 * answered as failures, exact name matching, and the refusals for an unregistered state and for a
 * bytes payload.
 */
#include "desktop/commands/command_surface.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel::commands {
namespace {

// Reset in SetUp and again before each table case; a rejected call must leave it at 0.
int body_runs = 0;

Result<std::string> echo_body(const Args& a) {
  ++body_runs;
  std::string out = json_text(a.text("id"));
  // A null or absent note gives an empty optional, so no "|" part is added: "a" with a null note
  // answers "a"|false.
  if (auto& note = a.optional_text("note")) out += "|" + *note;
  out += a.flag("completed") ? "|true" : "|false";
  return out;
}

Result<std::string> article_body(const Args& a) {
  ++body_runs;
  return json_text(a.record<ArticleInput>("input").name);
}

Result<std::string> failing_body(const Args&) {
  ++body_runs;
  return fail("Artikel nicht gefunden");
}

// "fails" has no state_param and "lists" has only app_param, so neither row depends on state
// checks; no body here calls state() or dialogs().
const std::vector<Command> table = {
    {"echo",
     {state_param, {ArgKind::Text, "id"}, {ArgKind::OptionalText, "note"}, {ArgKind::Bool, "completed"}},
     echo_body},
    {"create_article", {state_param, {ArgKind::ArticleInput, "input"}}, article_body},
    {"fails", {{ArgKind::Text, "id"}}, failing_body},
    {"throws", {}, [](const Args&) -> Result<std::string> { throw std::runtime_error("kaputt"); }},
    {"lists", {app_param, {ArgKind::TextList, "ids"}}, [](const Args& a) -> Result<std::string> {
       ++body_runs;
       return json_count(a.texts("ids").size());
     }},
};

struct AppStateStandIn {};

class CommandSurface : public ::testing::Test {
 protected:
  void SetUp() override { body_runs = 0; }

  // `registered` only decides whether env.state is null or not; dialogs stays null, which no body
  // here reads.
  std::optional<Answer> call(std::string_view name, std::string_view args_json, bool registered = true,
                             bool bytes = false) {
    auto args = json::parse_value(args_json);
    EXPECT_TRUE(args.ok()) << args_json;
    Env env;
    env.state = registered ? reinterpret_cast<AppState*>(&stand_in_) : nullptr;
    return dispatch(table, env, Call{name, *args, bytes});
  }

  AppStateStandIn stand_in_;
};

// Each case names the call, its argument JSON, whether it should succeed, the exact answer or
// rejection text, and how many times the body should run.
TEST_F(CommandSurface, AnswersOrRejectsEachCallWithTheExactText) {
  struct Case {
    const char* name;
    const char* args;
    bool ok;
    const char* text;
    int runs;
  } cases[] = {
      {"echo", R"({"id":"a\"b","completed":true})", true, R"("a\"b"|true)", 1},
      {"echo", R"({"id":"a","note":null,"completed":false})", true, R"("a"|false)", 1},
      {"echo", R"({"id":"a","note":"n","completed":false,"extra":[1]})", true, R"("a"|n|false)", 1},
      {"echo", R"({"completed":true})", false,
       "invalid args `id` for command `echo`: command echo missing required key id", 0},
      {"echo", R"({})", false, "invalid args `id` for command `echo`: command echo missing required key id", 0},
      {"echo", R"({"id":"a","completed":"true"})", false,
       "invalid args `completed` for command `echo`: invalid type: string \"true\", expected a boolean", 0},
      {"echo", R"({"id":"a","note":5,"completed":true})", false,
       "invalid args `note` for command `echo`: invalid type: integer `5`, expected a string", 0},
      {"echo", R"({"id":null,"completed":true})", false,
       "invalid args `id` for command `echo`: invalid type: null, expected a string", 0},
      {"echo", R"([1,2])", false, "invalid args `id` for command `echo`: command echo missing required key id", 0},
      {"create_article", R"({"input":["n","c","p","s","k","no","Online","","",1,2,3,4,5,6]})", true, R"("n")", 1},
      {"create_article", R"({"input":"x"})", false,
       "invalid args `input` for command `create_article`: invalid type: string \"x\", expected struct ArticleInput",
       0},
      {"create_article", R"({"input":{"category":"c"}})", false,
       "invalid args `input` for command `create_article`: missing field `name`", 0},
      {"create_article", R"({"input":["n","c","p","s","k","no","Online","","",1,2,3,4,5]})", false,
       "invalid args `input` for command `create_article`: invalid length 14, expected struct ArticleInput with 15 "
       "elements",
       0},
      {"fails", R"({"id":"x"})", false, "Artikel nicht gefunden", 1},
      {"lists", R"({"ids":["a","b"]})", true, "2", 1},
      {"lists", R"({"ids":["a",1]})", false,
       "invalid args `ids` for command `lists`: invalid type: integer `1`, expected a string", 0},
      {"lists", R"({"ids":"a"})", false,
       "invalid args `ids` for command `lists`: invalid type: string \"a\", expected a sequence", 0},
  };
  // Extra keys such as "extra" are ignored. An array "input" decodes an ArticleInput by position:
  // 15 elements succeed, while 14 are refused with the decoder's length text.
  for (const auto& c : cases) {
    body_runs = 0;
    auto answer = call(c.name, c.args);
    ASSERT_TRUE(answer.has_value()) << c.name;
    EXPECT_EQ(answer->ok, c.ok) << c.args;
    EXPECT_EQ(answer->text, c.text) << c.args;
    EXPECT_EQ(body_runs, c.runs) << c.args;
  }
}

// The body throws a std::runtime_error, and its what() text follows the "Interner Fehler: "
// lead-in.
TEST_F(CommandSurface, AnswersAnAbnormalEndAsAFailedCall) {
  auto answer = call("throws", "{}");
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->text, "Interner Fehler: kaputt");
}

// Names must match byte for byte: a different case, a trailing space, a prefix or an empty name
// all give nullopt.
TEST_F(CommandSurface, KnowsOnlyExactNames) {
  for (const char* name : {"Echo", "echo ", "", "ech"}) {
    EXPECT_FALSE(call(name, "{}").has_value()) << name;
  }
  EXPECT_EQ(not_found_text("echo "), "Command echo  not found");
}

// The State check comes first in the echo row, so this refusal comes before the missing "id" could
// be reported.
TEST_F(CommandSurface, RefusesAnUnregisteredStateBeforeAnyArgument) {
  auto answer = call("echo", "{}", /*registered=*/false);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->text,
            "state not managed for field `state` on command `echo`. You must call `.manage()` before using this "
            "command");
  EXPECT_EQ(body_runs, 0);
}

// The state passes because it is registered, so the bytes refusal falls on "id", the first JSON
// parameter.
TEST_F(CommandSurface, RefusesABytesPayloadAtTheFirstJsonArgument) {
  auto answer = call("echo", "{}", true, /*bytes=*/true);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->text,
            "invalid args `id` for command `echo`: command echo expected a value for key id but the IPC call used a "
            "bytes payload");
  EXPECT_EQ(body_runs, 0);
}

}  // namespace
}  // namespace quorvel::commands
