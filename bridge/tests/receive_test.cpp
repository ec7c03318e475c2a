// The draft bridge driven as Chrome drives it: the built program over pipes,
// with frames written in pieces and every byte of the reply, the stored file
// and standard error compared.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bridge_runner.hpp"
#include "common/draft.hpp"
#include "common/ids.hpp"
#include "common/json_writer.hpp"
#include "common/private_files.hpp"
#include "common/tests/child_process.hpp"
#include "common/tests/lookalike_files.hpp"
#include "common/temp_files.hpp"

namespace quorvel::bridge::testing {
namespace {

namespace fs = std::filesystem;

// Lists the five accepted names in field order, as the end of every unknown-field message. Callers
// put "unknown field `<name>`" before it and the position after it.
const char* const kUnknownTail = ", expected one of `title`, `priceCents`, `link`, `platform`, `note`";

// Writes all five fields in the order the array form expects. The string fields default to "", so
// message("a", 1) still carries link, platform and note.
std::string message(const std::string& title, std::int64_t price, const std::string& link = "",
                    const std::string& platform = "", const std::string& note = "") {
  json::Writer w;
  w.begin_object();
  w.key("title");
  w.string(title);
  w.key("priceCents");
  w.integer(price);
  w.key("link");
  w.string(link);
  w.key("platform");
  w.string(platform);
  w.key("note");
  w.string(note);
  w.end_object();
  return w.take();
}

// Concatenates n copies of s, and n of 0 gives "". Used to build values of an exact byte length:
// repeat("ä", 80) is 160 bytes, since "ä" takes two bytes in UTF-8.
std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t k = 0; k < n; ++k) out += s;
  return out;
}

class ReceiveTest : public ::testing::Test {
 protected:
  // The data root lies inside the fixture's own temporary folder, so each test gets a fresh inbox.
  // env() sets only LOCALAPPDATA, the first variable the bridge consults for the root.
  fs::path root() const { return tmp_.path() / "local"; }
  fs::path inbox() const { return root() / "Kontavista" / "data" / "inbox"; }
  std::vector<std::string> env() const { return {"LOCALAPPDATA=" + root().string()}; }

  // Hands the input pieces and environment to run_bridge and returns what it reports. The
  // one-argument form uses env().
  BridgeRun send(std::vector<std::string> pieces, std::vector<std::string> environment) {
    BridgeStart start;
    start.input = std::move(pieces);
    start.env = std::move(environment);
    return run_bridge(start);
  }
  BridgeRun send(std::vector<std::string> pieces) { return send(std::move(pieces), env()); }

  // A failed start: exactly one line on standard error, nothing on standard
  // output, exit code 1, and no draft in the inbox.
  void expect_failure(const BridgeRun& run, const std::string& text) {
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, text + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(entries(inbox()), std::vector<std::string>{});
  }

  // A successful start: the 55-byte reply, one "<id>.json" holding the draft
  // with exactly the values sent, no ".tmp" left. Returns the stored draft.
  Draft expect_stored(const BridgeRun& run) {
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // The reply is a 4-byte length prefix plus 55 bytes: `{"id":"` is 7, the id 36 and
    // `","ok":true}` 12. Returning early on any other size keeps the fixed offsets below from
    // being applied to a reply of another shape.
    if (run.out.size() != 59) {
      ADD_FAILURE() << "reply of " << run.out.size() << " bytes: " << run.out;
      return {};
    }
    EXPECT_EQ(run.out.substr(0, 4), le32(55));
    // The id begins after the 4-byte prefix and the 7 bytes of `{"id":"`, hence offset 11.
    const std::string id = run.out.substr(11, 36);
    EXPECT_EQ(run.out.substr(4), "{\"id\":\"" + id + "\",\"ok\":true}");
    // A lowercase version-4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(entries(inbox()), std::vector<std::string>{id + ".json"});
    const std::string bytes = read_file(inbox() / (id + ".json"));
    auto draft = parse_draft(bytes);
    if (!draft) {
      ADD_FAILURE() << draft.error();
      return {};
    }
    EXPECT_EQ(draft->id, id);
    // Serializing the parsed draft again must give back the exact bytes on disk. So the stored
    // file is in serialize_draft's form, with nothing added or reordered.
    EXPECT_EQ(serialize_draft(*draft), bytes);
    // receivedAt is in UTC, written with the offset +00:00, with either no fraction or 3, 6 or 9
    // fraction digits.
    EXPECT_TRUE(std::regex_match(draft->receivedAt,
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)")))
        << draft->receivedAt;
    return *draft;
  }

  TempFolder tmp_;
};

TEST_F(ReceiveTest, StoresADraftSentInPiecesAndAnswersWithItsIdentifier) {
  const std::string body = message("  Lampe \"Bauhaus\"  ", 1250, "https://example.org/a?b=1", "eBay", "Zeile 1\nä€");
  const std::string framed = frame(body);
  // The pieces split the 4-byte length prefix itself, 1 byte then 3, and then split the body at
  // byte 14. The bridge must keep reading until each part is complete.
  auto run = send({framed.substr(0, 1), framed.substr(1, 3), framed.substr(4, 10), framed.substr(14)});
  Draft d = expect_stored(run);
  // The title is stored with its outer blanks. The quotes and the newline are escaped, and the
  // non-ASCII characters are written as their raw bytes.
  const std::string expected = "{\"id\":\"" + d.id +
                               "\",\"title\":\"  Lampe \\\"Bauhaus\\\"  \",\"priceCents\":1250,"
                               "\"link\":\"https://example.org/a?b=1\",\"platform\":\"eBay\","
                               "\"note\":\"Zeile 1\\nä€\",\"receivedAt\":\"" +
                               d.receivedAt + "\"}";
  EXPECT_EQ(read_file(inbox() / (d.id + ".json")), expected);
}

TEST_F(ReceiveTest, AcceptsTheMessageAsAnArrayOfItsValues) {
  // The array form gives the five values in the order title, priceCents, link, platform, note.
  Draft d = expect_stored(send({frame(R"(["Lampe",100,"http://x","Kleinanzeigen","n"])")}));
  EXPECT_EQ(d.title, "Lampe");
  EXPECT_EQ(d.priceCents, 100);
  EXPECT_EQ(d.link, "http://x");
  EXPECT_EQ(d.platform, "Kleinanzeigen");
  EXPECT_EQ(d.note, "n");
}

// A length of zero is refused with the same message as an oversized one, not treated as an empty
// message. A length one above the 32768-byte limit and the largest 32-bit length are refused too.
// Every input that stops short ends in the end-of-file message.
TEST_F(ReceiveTest, RefusesFramesOutsideTheLengthLimitsAndIncompleteInput) {
  const std::string eof = "unexpected end of file";
  // A complete, valid message sent after a zero length. It shows that the bytes after a refused
  // prefix are not taken as the message.
  const std::string big = message(repeat("a", 10), 1, "", "", "");
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"length 0", {le32(0)}, "Nachricht zu groß"},
      {"length 0 followed by bytes", {le32(0), big}, "Nachricht zu groß"},
      {"length 32769", {le32(32'769), std::string(32'769, ' ')}, "Nachricht zu groß"},
      {"the largest length", {le32(0xFFFF'FFFFu)}, "Nachricht zu groß"},
      {"empty input", {}, eof},
      {"half a prefix", {std::string("\x05\x00", 2)}, eof},
      {"a prefix and nothing else", {le32(10)}, eof},
      {"100 announced, 50 sent", {le32(100), std::string(50, ' ')}, eof},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_failure(send(c.pieces), c.error);
  }
}

TEST_F(ReceiveTest, AcceptsAMessageOfExactly32768Bytes) {
  std::string body = message("Lampe", 1);
  // Pads the valid object with trailing blanks up to the 32768-byte maximum. Blanks after the
  // object are accepted, so the draft must be stored.
  body += std::string(32'768 - body.size(), ' ');
  ASSERT_EQ(body.size(), 32'768u);
  // Chrome may deliver a long message in several pieces.
  const std::string framed = frame(body);
  // Splitting at byte 3 makes the prefix arrive in two pieces and the 32768-byte body in two more.
  expect_stored(send({framed.substr(0, 3), framed.substr(3, 20'000), framed.substr(20'003)}));
}

// Each failure is the reader's message followed by " at line L column C", as one line on standard
// error. Worked positions: in `{"bogus": ]` the name's closing quote is the 8th character, giving
// column 8. A missing field is reported at the closing brace, and `{"note":""}` is 11 characters
// long, giving column 11.
TEST_F(ReceiveTest, ReportsTheReadersTextWithItsPosition) {
  struct Case {
    std::string body;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"({"title":"a","priceCents":1,"link":"","platform":"","note":"","extra":1})",
       std::string("unknown field `extra`") + kUnknownTail + " at line 1 column 69"},
      // Refused as soon as the name is read: the broken value after it is never reached.
      {R"({"bogus": ])", std::string("unknown field `bogus`") + kUnknownTail + " at line 1 column 8"},
      {R"({"Title":"a"})", std::string("unknown field `Title`") + kUnknownTail + " at line 1 column 8"},
      {R"({"title":"a","priceCents":1,"link":"","platform":""})", "missing field `note` at line 1 column 52"},
      {R"({"note":""})", "missing field `title` at line 1 column 11"},
      {R"({"title":"a","title":"b"})", "duplicate field `title` at line 1 column 20"},
      {R"({"priceCents":12.5})", "invalid type: floating point `12.5`, expected i64 at line 1 column 18"},
      {R"({"priceCents":"100"})", "invalid type: string \"100\", expected i64 at line 1 column 19"},
      {R"({"priceCents":null})", "invalid type: null, expected i64 at line 1 column 18"},
      {R"({"priceCents":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 33"},
      {R"({"priceCents":[1]})", "invalid type: sequence, expected i64 at line 1 column 14"},
      {R"({"title":5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
      {R"({"title":{}})", "invalid type: map, expected a string at line 1 column 9"},
      {R"("x")", "invalid type: string \"x\", expected struct Incoming at line 1 column 3"},
      {"42", "invalid type: integer `42`, expected struct Incoming at line 1 column 2"},
      {"null", "invalid type: null, expected struct Incoming at line 1 column 4"},
      {"true", "invalid type: boolean `true`, expected struct Incoming at line 1 column 4"},
      {R"(["a",1,"",""])", "invalid length 4, expected struct Incoming with 5 elements at line 1 column 13"},
      {R"(["a",1,"","",])", "trailing comma at line 1 column 14"},
      {R"(["a",1,"","","",7])", "trailing characters at line 1 column 17"},
      {R"(["a","1","","",""])", "invalid type: string \"1\", expected i64 at line 1 column 8"},
      {"{\"title\":\"a\xff\"}", "invalid unicode code point at line 1 column 12"},
      {R"({"title":"a","priceCents":1,"link":"","platform":"","note":""} x)", "trailing characters at line 1 column 64"},
      {"{\n  \"title\": 1\n}", "invalid type: integer `1`, expected a string at line 2 column 12"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {R"({"title":"a)", "EOF while parsing a string at line 1 column 11"},
      {" ", "EOF while parsing a value at line 1 column 1"},
      {R"({"title":"a\q"})", "invalid escape at line 1 column 13"},
      {"{\"title\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    expect_failure(send({frame(c.body)}), c.error);
  }
}

TEST_F(ReceiveTest, ChecksTheValueLimitsBeforeTheLinkAndStoresWhatPasses) {
  // Any out-of-limit value gives this one common message. The link-scheme message appears only
  // when all other values pass, as the last case shows with a bad link and a long platform.
  const std::string invalid = "Ungültige Entwurfsdaten";
  const std::string bad_link = "Link muss mit http:// oder https:// beginnen";
  const std::string ok = "";
  struct Case {
    const char* name;
    std::string body;
    std::string error;  // empty: stored
  };
  const std::vector<Case> cases = {
      {"a title of two blanks", message("  ", 0), invalid},
      {"a title of six letters", message("Sessel", 0), ok},
      {"a title of Unicode white space only", message("\t\xC2\xA0\xE3\x80\x80\xE2\x80\xA8\xC2\x85 ", 1), invalid},
      {"a zero-width space is no white space", message("\xE2\x80\x8B", 1), ok},
      {"a title of 160 bytes", message(repeat("ä", 80), 1), ok},
      {"a title of 161 bytes", message(repeat("ä", 80) + "a", 1), invalid},
      {"161 bytes counted before trimming", message(" " + repeat("a", 159) + " ", 1), invalid},
      {"the highest price", message("a", 100'000'000'000), ok},
      {"one cent above the highest price", message("a", 100'000'000'001), invalid},
      {"a negative price", message("a", -1), invalid},
      {"the lowest price there is", message("a", INT64_MIN), invalid},
      {"a link of just http://", message("a", 1, "http://"), ok},
      {"an https link", message("a", 1, "https://example.org"), ok},
      {"a link in capitals", message("a", 1, "HTTPS://example.org"), bad_link},
      {"a link of seven bytes https:/", message("a", 1, "https:/"), bad_link},
      {"a link of another scheme", message("a", 1, "ftp://example.org"), bad_link},
      {"a link of 2000 bytes", message("a", 1, "https://" + repeat("x", 1992)), ok},
      {"a link of 2001 bytes", message("a", 1, "https://" + repeat("x", 1993)), invalid},
      {"a platform of 80 bytes", message("a", 1, "", repeat("p", 80)), ok},
      {"a platform of 81 bytes", message("a", 1, "", repeat("p", 81)), invalid},
      {"a note of 4000 bytes", message("a", 1, "", "", repeat("n", 4000)), ok},
      {"a note of 4001 bytes", message("a", 1, "", "", repeat("n", 4001)), invalid},
      {"a bad link and a long platform", message("a", 1, "ftp://x", repeat("p", 81)), invalid},
  };
  // Each case gets its own data root, so a draft stored by one case cannot appear in another
  // case's inbox.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder own;
    const fs::path own_inbox = own.path() / "Kontavista" / "data" / "inbox";
    auto run = send({frame(c.body)}, {"LOCALAPPDATA=" + own.path().string()});
    if (!c.error.empty()) {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err, c.error + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(entries(own_inbox), std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    auto names = entries(own_inbox);
    ASSERT_EQ(names.size(), 1u);
    auto stored = parse_draft(read_file(own_inbox / names[0]));
    ASSERT_TRUE(stored) << stored.error();
    // Turns the sent message into draft text by putting empty id and receivedAt fields before its
    // first field. parse_draft then yields the values as sent, ready to compare.
    auto sent = parse_draft(R"({"id":"","receivedAt":"",)" + c.body.substr(1));
    ASSERT_TRUE(sent) << sent.error();
    EXPECT_EQ(stored->title, sent->title);  // untrimmed
    EXPECT_EQ(stored->priceCents, sent->priceCents);
    EXPECT_EQ(stored->link, sent->link);
    EXPECT_EQ(stored->platform, sent->platform);
    EXPECT_EQ(stored->note, sent->note);
  }
}

// The message is read and checked completely before the data root is looked up. Each broken
// message gives its own error, and only the valid one reaches the missing-root message.
TEST_F(ReceiveTest, ReportsAProblemWithTheMessageBeforeTheMissingDataFolder) {
  // Only PATH is set, so none of the variables used to find the data root is present.
  const std::vector<std::string> no_root = {"PATH=/usr/bin:/bin"};
  struct Case {
    std::string body;
    std::string error;
  };
  const std::vector<Case> cases = {
      {message("  ", 1), "Ungültige Entwurfsdaten"},
      {message("a", 1, "file:///etc"), "Link muss mit http:// oder https:// beginnen"},
      {R"({"title":1})", "invalid type: integer `1`, expected a string at line 1 column 10"},
      {message("Lampe", 1), "LOCALAPPDATA fehlt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    expect_failure(send({frame(c.body)}, no_root), c.error);
  }
}

// The data root is looked up in this order: LOCALAPPDATA, then XDG_DATA_HOME, then HOME with
// ".local/share" appended. The second case shows that an empty LOCALAPPDATA counts as unset.
TEST_F(ReceiveTest, FindsTheDataFolderThroughTheFallbackVariables) {
  struct Case {
    std::vector<std::string> env;
    fs::path root;
  };
  const fs::path base = tmp_.path();
  const std::vector<Case> cases = {
      {{"LOCALAPPDATA=" + (base / "a").string(), "XDG_DATA_HOME=" + (base / "b").string()}, base / "a"},
      {{"LOCALAPPDATA=", "XDG_DATA_HOME=" + (base / "b").string(), "HOME=" + (base / "h").string()}, base / "b"},
      {{"HOME=" + (base / "h").string()}, base / "h" / ".local" / "share"},
  };
  for (const Case& c : cases) {
    auto run = send({frame(message("Lampe", 1))}, c.env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(entries(c.root / "Kontavista" / "data" / "inbox").size(), 1u) << c.root;
  }
}

TEST_F(ReceiveTest, LeavesTheInputAfterTheMessageUnread) {
  BridgeStart start;
  start.env = env();
  // "NEXT" follows the framed message in the same input stream.
  start.input = {frame(message("Lampe", 1)), "NEXT"};
  // Without an end of input: a program that read past the message would hang.
  start.keep_input_open = true;
  auto run = run_bridge(start);
  expect_stored(run);
  // left_unread holds what the bridge did not consume, so only the framed message's own bytes may
  // have been read.
  EXPECT_EQ(run.left_unread, "NEXT");
}

TEST_F(ReceiveTest, ReadsNothingBeyondAPrefixThatIsRefused) {
  BridgeStart start;
  start.env = env();
  // 40000 is above the 32768-byte limit, so the bridge must stop after the 4-byte prefix and leave
  // "REST" in the pipe.
  start.input = {le32(40'000), "REST"};
  start.keep_input_open = true;
  auto run = run_bridge(start);
  expect_failure(run, "Nachricht zu groß");
  EXPECT_EQ(run.left_unread, "REST");
}

TEST_F(ReceiveTest, FailsWithExitCode1WhenTheBrowserHasClosedItsEnd) {
  BridgeStart start;
  start.env = env();
  start.input = {frame(message("Lampe", 1))};
  // The reading end of the bridge's standard output is closed, so writing the reply fails.
  start.close_output = true;
  auto run = run_bridge(start);
  // The bridge must exit on its own with code 1 and the system's text for the failed write, rather
  // than be ended by a signal.
  EXPECT_TRUE(run.exited) << "ended by a signal";
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Broken pipe\n");
  // The draft was stored before the reply failed; the desktop program lists it.
  auto names = entries(inbox());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].ends_with(".json"));
}

TEST_F(ReceiveTest, ReportsTheSystemsTextWhenTheInboxCannotBeMade) {
  // A plain file where the data folder should be makes creating the inbox fail with an error from
  // the system.
  fs::create_directories(root() / "Kontavista");
  { std::ofstream(root() / "Kontavista" / "data") << "a file in the way"; }
  auto run = send({frame(message("Lampe", 1))});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(run.err.empty());
  // The text comes from the system and is not fixed. The check is only that it is not empty and
  // that its only newline is the last byte.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// Only an exact, lowercase "--register" or "--unregister" in first position is an option. Any
// other arguments, including the origin and window arguments in this list, leave the bridge
// receiving a message.
TEST_F(ReceiveTest, ReceivesAMessageWhateverTheArgumentsUnlessTheFirstIsAnOption) {
  const std::vector<std::vector<std::string>> arg_lists = {
      {},
      {"chrome-extension://kdhapmfoglbnjeiacmkpfohlgebnadjc/"},
      {"chrome-extension://kdhapmfoglbnjeiacmkpfohlgebnadjc/", "--parent-window=0"},
      {"--REGISTER"},
      {"--Unregister"},
      {"register"},
  };
  for (const auto& args : arg_lists) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
    TempFolder own;
    BridgeStart start;
    start.args = args;
    start.env = {"LOCALAPPDATA=" + own.path().string()};
    start.input = {frame(message("Lampe", 1))};
    auto run = run_bridge(start);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // 59 bytes is the whole reply, prefix included.
    EXPECT_EQ(run.out.size(), 59u);
    EXPECT_EQ(entries(own.path() / "Kontavista" / "data" / "inbox").size(), 1u);
  }
}

// With a 16-byte file-size limit the draft cannot be written whole. expect_failure then checks for
// the system's text and for an empty inbox, which shows the partial "<id>.tmp" was removed.
TEST_F(ReceiveTest, AWriteThatFailsRemovesItsTemporaryFile) {
  BridgeRun run;
  {
    quorvel::testing::FileSizeLimit limit(16);
    run = send({frame(message("Lampe", 1))});
  }
  expect_failure(run, "File too large");
}

// Another start in the middle of writing a draft the way the bridge writes
// it: held under its temporary name, its first bytes written, waiting until
// it is told to finish. True when its draft was stored.
bool write_draft_pausing(const fs::path& inbox, const std::string& id) {
  // Creates the temporary file through HeldTempFile and create_private_file. Any failure returns
  // false, which finish() then reports.
  HeldTempFile tmp(inbox / (id + ".tmp"));
  if (tmp.create([&] { return create_private_file(tmp.path()); }) != 0) return false;
  const std::string body = "{\"id\":\"" + id + "\",\"title\":\"Lampe\",\"priceCents\":1,\"link\":\"\","
                           "\"platform\":\"\",\"note\":\"\",\"receivedAt\":\"2026-03-01T08:05:09+00:00\"}";
  // Ten bytes go out before the pause, so a partial "<id>.tmp" exists while the other run takes
  // place.
  if (::write(tmp.fd(), body.data(), 10) != 10) return false;
  // Waits here until the test calls finish() on the PausedChild.
  quorvel::testing::PausedChild::pause();
  // True only when the rest is written whole, the file closes, and it is renamed to "<id>.json".
  return ::write(tmp.fd(), body.data() + 10, body.size() - 10) == static_cast<ssize_t>(body.size() - 10) &&
         tmp.close_for_writing() == 0 && tmp.rename_to(inbox / (id + ".json"), std::rename) == 0;
}

TEST_F(ReceiveTest, RemovesTheTemporaryDraftsOfKilledStartsButNotThoseStillWrittenNorAnyOtherFile) {
  // A start ended by the system in the middle of writing its draft.
  BridgeRun killed;
  {
    // This time, going past the size limit ends the process. It dies with 16 bytes in its
    // temporary file and no chance to remove it.
    quorvel::testing::FileSizeLimit limit(16, quorvel::testing::PastTheLimit::EndsTheProcess);
    killed = send({frame(message("Lampe", 1))});
  }
  EXPECT_FALSE(killed.exited);
  const std::vector<std::string> left = entries(inbox());
  ASSERT_EQ(left.size(), 1u);
  // The only entry left is the killed start's "<id>.tmp"; an id is 36 characters of hex digits and
  // hyphens.
  ASSERT_TRUE(std::regex_match(left[0], std::regex("[0-9a-f-]{36}\\.tmp"))) << left[0];
  EXPECT_EQ(fs::file_size(inbox() / left[0]), 16u);

  // One left by a start killed earlier, and one that another start is writing now.
  const std::string planted = new_id() + ".tmp";
  std::ofstream(inbox() / planted) << "halb";
  const std::string held_id = new_id();
  quorvel::testing::PausedChild held([&] { return write_draft_pausing(inbox(), held_id); });

  // Other files, some with names much like the bridge's own.
  const fs::path elsewhere = tmp_.path() / "fremd.txt";
  std::ofstream(elsewhere) << "fremd";
  const std::string id = new_id();
  // Some of these names contain an id but are not exactly "<id>.tmp", and one has no id at all.
  // plant_lookalikes returns each planted path with its file type and is given `elsewhere`, a file
  // outside the inbox whose content must survive.
  const quorvel::testing::PlantedEntries kept = quorvel::testing::plant_lookalikes(
      inbox(), "", {"notiz.tmp", "x" + id + ".tmp", ".quorvel-" + id + ".tmp"}, elsewhere);

  BridgeRun run = send({frame(message("Vase", 2))});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(run.out.size(), 59u);
  const std::string stored = run.out.substr(11, 36) + ".json";
  EXPECT_TRUE(fs::is_regular_file(inbox() / stored));
  // symlink_status makes even a dangling link left at these names count as still present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(inbox() / left[0])));
  EXPECT_FALSE(fs::exists(fs::symlink_status(inbox() / planted)));
  // The held file survives because another start is still writing it.
  EXPECT_TRUE(fs::is_regular_file(inbox() / (held_id + ".tmp")));
  for (const auto& [path, type] : kept) EXPECT_EQ(fs::symlink_status(path).type(), type) << path;
  EXPECT_EQ(read_file(elsewhere), "fremd");

  // The other start was not disturbed: its draft is stored whole.
  ASSERT_TRUE(held.finish());
  EXPECT_FALSE(fs::exists(inbox() / (held_id + ".tmp")));
  EXPECT_TRUE(parse_draft(read_file(inbox() / (held_id + ".json"))).ok());
  // What remains is the lookalikes, the new draft and the held start's draft; all three temporary
  // files are gone.
  EXPECT_EQ(entries(inbox()).size(), kept.size() + 2);
}

}  // namespace
}  // namespace quorvel::bridge::testing
