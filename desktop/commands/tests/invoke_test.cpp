// The commands end to end: the real kontavista-invoke driver on a temporary
// data folder with a real SQLite file, spoken to line by line.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <regex>
#include <string>

#include "common/json_value.hpp"
#include "desktop/commands/tests/driver.hpp"

namespace quorvel {
namespace {

using testing::Driver;
using testing::TempFolder;
using testing::call;

// Builds the JSON article input that create_article and edit_article take: only the name, status
// and asking price vary, while the purchase price stays at 1200 cents and every other cost is
// zero, so tests that call it twice differ only in those three fields.
std::string article_json(const std::string& name, const std::string& status = "Im Bestand", long price = 4500) {
  return R"({"name":")" + name + R"(","category":"Kleidung","platform":"Vinted","sourceUrl":"","sku":"",)"
         R"("notes":"","status":")" + status + R"(","purchasedAt":"2026-01-02","listedAt":"",)"
         R"("askingPriceCents":)" + std::to_string(price) + R"(,"purchasePriceCents":1200,)"
         R"("purchaseShippingCents":0,"preparationCents":0,"packagingCents":0,"otherCostsCents":0})";
}

// The value of `member` in an {"ok": {...}} answer.
std::string member_of(const std::string& answer, const std::string& member) {
  // Every failure gives "": an unparsable answer, an answer without "ok" (an error), a missing
  // member or a member that is not a string, so callers test for failure by checking for an empty
  // result.
  auto v = json::parse_value(answer);
  if (!v.ok()) return "";
  const json::Value* ok = v->find("ok");
  const json::Value* m = ok ? ok->find(member) : nullptr;
  return m && m->is_string() ? m->as_string() : "";
}

// Each test gets its own TempFolder, so every driver started in a test sees a book that no other
// test has touched.
class Invoke : public ::testing::Test {
 protected:
  TempFolder root_;
  // The folder where the tests expect the program to keep kontavista.db and the inbox of drafts,
  // below the root that the driver gets as LOCALAPPDATA.
  std::filesystem::path data() const { return root_.path() / "Kontavista" / "data"; }
};

TEST_F(Invoke, AnswersEachCommandWithItsResultOrMessage) {
  // One process serves every case below in turn, so state carries from case to case on the same
  // book.
  Driver d(root_.path());
  std::string created = d.call(call("create_article", R"({"input":)" + article_json("Jacke") + "}"));
  // rfind at position 0 only checks a prefix: the answer must start with an ok object whose first
  // member is id.
  ASSERT_EQ(created.rfind(R"({"ok":{"id":")", 0), 0u) << created;
  std::string id = member_of(created, "id");
  std::string sale_answer = d.call(call(
      "record_sale", R"({"input":{"articleId":")" + id +
                         R"(","soldAt":"2026-02-01","salePriceCents":5000,"buyerShippingCents":0,)"
                         R"("platformFeesCents":250,"ownShippingCents":0,"otherCostsCents":0,"note":""}})"));
  // Kept for the cancel_sale case, which needs a real sale to cancel.
  std::string sale = member_of(sale_answer, "id");
  ASSERT_FALSE(sale.empty()) << sale_answer;

  // The cases run in this order against the same book: the first update_check_due answers true and
  // the repeated one false, and cancel_sale acts on the sale recorded above. The last line is cut
  // off after "args":, which is 26 characters, so the parser reports end of input at column 26.
  struct Case {
    std::string line;
    std::string answer;  // exact answer, or a regex when it starts with '^'
  } cases[] = {
      {call("updater_configured", R"({"x":1})"), R"({"ok":true})"},
      {call("data_path"), "^\\{\"ok\":\".*/Kontavista/data/kontavista.db\"\\}$"},
      {call("no_such_command"), R"({"err":"Command no_such_command not found"})"},
      {call("Load_data"), R"({"err":"Command Load_data not found"})"},
      {call("create_article", R"({"input":"x"})"),
       R"({"err":"invalid args `input` for command `create_article`: invalid type: string \"x\", expected struct ArticleInput"})"},
      {call("edit_article"), R"({"err":"invalid args `id` for command `edit_article`: command edit_article missing required key id"})"},
      {call("edit_article", R"({"id":"nope","input":)" + article_json("X") + "}"), R"({"err":"Artikel nicht gefunden"})"},
      {call("change_status", R"({"id":")" + id + R"(","status":"Online"})"),
       R"({"err":"Dieser Statuswechsel ist nicht erlaubt."})"},
      {call("bulk_change_status", R"({"ids":[],"status":"Online"})"), R"({"err":"Sammelaktion ist ungültig."})"},
      {call("record_shipment", R"({"saleId":"nope","carrier":"DHL","tracking":"1","shippedAt":"2026-02-02"})"),
       R"({"err":"Verkauf nicht gefunden"})"},
      {call("record_return", R"({"saleId":"nope","note":""})"), R"({"err":"Verkauf nicht gefunden"})"},
      {call("cancel_sale", R"({"saleId":")" + sale + R"(","note":"Käufer sprang ab"})"), R"({"ok":null})"},
      {call("save_expense", R"({"id":null,"input":["Porto","Fahrt",0,"2026-01-01",""]})"),
       R"({"err":"Ausgabe ist unvollständig oder ungültig."})"},
      {call("save_expense", R"({"input":["Porto","Fahrt",5,"2026-01-01",""]})"), "^\\{\"ok\":\\{\"id\":\".*"},
      {call("delete_expense", R"({"id":"nope"})"), R"({"err":"Ausgabe nicht gefunden"})"},
      {call("save_task", R"({"id":5,"input":["t","","",""]})"),
       R"({"err":"invalid args `id` for command `save_task`: invalid type: integer `5`, expected a string"})"},
      {call("save_task", R"({"input":["Fotos machen","","",""]})"), "^\\{\"ok\":\\{\"id\":\".*"},
      {call("complete_task", R"({"id":"x","completed":"yes"})"),
       R"({"err":"invalid args `completed` for command `complete_task`: invalid type: string \"yes\", expected a boolean"})"},
      {call("delete_task"), R"({"err":"invalid args `id` for command `delete_task`: command delete_task missing required key id"})"},
      {call("update_settings", R"({"patch":{"onboarded":true,"usageType":"regelmäßig","platforms":[],"dashboardModules":[],"backupFolder":""}})"),
       R"({"err":"Einstellungen sind ungültig."})"},
      {call("save_view", R"({"view":["","   ","","Alle Status","Alle Plattformen","Alle Kategorien","Jeder Zeitraum","Name A–Z"]})"),
       R"({"err":"Ansicht ist ungültig oder das Limit ist erreicht."})"},
      {call("update_check_due"), R"({"ok":true})"},
      {call("update_check_due"), R"({"ok":false})"},
      {call("discard_draft", R"({"id":"../kontavista"})"), R"({"err":"Ungültige Entwurfs-ID"})"},
      {call("save_draft", R"({"id":"3f1c9a52-7d1e-4b8a-9c0e-2f5d6b7a8c9d"})"), R"({"err":"Entwurf nicht gefunden"})"},
      {call("export_file", R"({"kind":"JSON"})"), R"({"err":"Unbekanntes Exportformat"})"},
      {call("export_file", R"({"kind":"json"})"), R"({"ok":null})"},
      {call("select_backup_folder"), R"({"ok":null})"},
      {call("preview_import"), R"({"ok":null})"},
      {call("insert_examples"), R"({"ok":null})"},
      {call("remove_examples"), R"({"ok":3})"},
      {R"({"cmd":"load_data","args":)", "^\\{\"err\":\"EOF while parsing a value at line 1 column 26\"\\}$"},
  };
  // Each case sends exactly one line and reads exactly one reply, so a command that answered with
  // no line or with two would shift every later answer by one.
  for (const auto& c : cases) {
    std::string answer = d.call(c.line);
    // regex_match must cover the whole answer, which is why the patterns end in ".*" or "$".
    if (!c.answer.empty() && c.answer[0] == '^') {
      EXPECT_TRUE(std::regex_match(answer, std::regex(c.answer))) << c.line << "\n  " << answer;
    } else {
      EXPECT_EQ(answer, c.answer) << c.line;
    }
  }
}

// A fresh folder answers the default settings and empty lists before anything is written.
TEST_F(Invoke, LoadDataAnswersAnEmptyBookAndThenAFullOne) {
  Driver d(root_.path());
  EXPECT_EQ(d.call(call("load_data")),
            R"({"ok":{"articles":[],"sales":[],"history":[],"expenses":[],"tasks":[],"settings":{"onboarded":false,)"
            R"("usageType":"Gelegentlich","platforms":[],"dashboardModules":["Gewinn","Bestand","Monatsansicht"],)"
            R"("backupFolder":"","lastUpdateCheck":"","savedViews":[]},"drafts":[]}})");
  // insert_examples adds three articles along with their history entries, which the next load_data
  // shows.
  ASSERT_EQ(d.call(call("insert_examples")), R"({"ok":null})");
  auto full = json::parse_value(d.call(call("load_data")));
  ASSERT_TRUE(full.ok());
  const json::Value* ok = full->find("ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->find("articles")->as_array().size(), 3u);
  EXPECT_FALSE(ok->find("history")->as_array().empty());
}

// The inbox is filled before the driver starts, so the first load_data lists these files.
TEST_F(Invoke, ListsOnlyWellFormedJsonDraftsNewestFirst) {
  std::filesystem::create_directories(data() / "inbox");
  auto write = [&](const std::string& name, const std::string& body) {
    std::ofstream(data() / "inbox" / name, std::ios::binary) << body;
  };
  auto draft = [](const std::string& id, const std::string& title, const std::string& at) {
    return R"({"id":")" + id + R"(","title":")" + title + R"(","priceCents":1250,"link":"","platform":"Vinted",)"
           R"("note":"","receivedAt":")" + at + R"("})";
  };
  // Of these entries only this file and a.b.json are expected to be listed: the .tmp and
  // upper-case .JSON files, the file named just ".json", the draft with missing fields and the
  // folder named ordner.json are passed over.
  write("11111111-1111-4111-8111-111111111111.json", draft("11111111-1111-4111-8111-111111111111", "alt", "2026-12-01T10:00:00+00:00"));
  // Its receivedAt has a fractional second and is one day later than "alt", so it sorts first in
  // the newest-first order.
  write("a.b.json", draft("22222222-2222-4222-8222-222222222222", "neu", "2026-12-02T10:00:00.5+00:00"));
  write("33333333-3333-4333-8333-333333333333.tmp", draft("33333333-3333-4333-8333-333333333333", "tmp", "2026-12-03T10:00:00+00:00"));
  write("44444444-4444-4444-8444-444444444444.JSON", draft("44444444-4444-4444-8444-444444444444", "gross", "2026-12-03T10:00:00+00:00"));
  write(".json", draft("55555555-5555-4555-8555-555555555555", "punkt", "2026-12-03T10:00:00+00:00"));
  write("kaputt.json", R"({"id":"x","title":"ohne Rest"})");
  std::filesystem::create_directories(data() / "inbox" / "ordner.json");

  Driver d(root_.path());
  auto loaded = json::parse_value(d.call(call("load_data")));
  ASSERT_TRUE(loaded.ok());
  const json::Array& drafts = loaded->find("ok")->find("drafts")->as_array();
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(drafts[0].find("title")->as_string(), "neu");
  EXPECT_EQ(drafts[1].find("title")->as_string(), "alt");

  // A draft whose file is named otherwise is saved and its own file removed.
  std::string saved = d.call(call("save_draft", R"({"id":"22222222-2222-4222-8222-222222222222"})"));
  // Saving a draft answers the article it made; the status comes out as "Im Bestand".
  EXPECT_EQ(member_of(saved, "name"), "neu") << saved;
  EXPECT_EQ(member_of(saved, "status"), "Im Bestand");
  // The file removed is the one that held the draft, a.b.json, even though its name differs from
  // the id.
  EXPECT_FALSE(std::filesystem::exists(data() / "inbox" / "a.b.json"));
  // With the file gone, the same id is no longer found.
  EXPECT_EQ(d.call(call("save_draft", R"({"id":"22222222-2222-4222-8222-222222222222"})")),
            R"({"err":"Entwurf nicht gefunden"})");
  EXPECT_EQ(d.call(call("discard_draft", R"({"id":"11111111-1111-4111-8111-111111111111"})")), R"({"ok":null})");
  // The second discard answers the system's message for a missing file.
  EXPECT_EQ(d.call(call("discard_draft", R"({"id":"11111111-1111-4111-8111-111111111111"})")),
            R"({"err":"No such file or directory"})");
}

TEST_F(Invoke, DiscardingADraftLeavesAFolderOfItsNameAlone) {
  const std::string id = "66666666-6666-4666-8666-666666666666";
  // A folder rather than a file carries the draft's name.
  std::filesystem::create_directories(data() / "inbox" / (id + ".json"));
  Driver d(root_.path());
  // The listing passes the folder over, so no draft has the id.
  EXPECT_EQ(d.call(call("discard_draft", R"({"id":")" + id + R"("})")), R"({"err":"No such file or directory"})");
  // The failed discard must not have removed the folder.
  EXPECT_TRUE(std::filesystem::is_directory(data() / "inbox" / (id + ".json")));
}

TEST_F(Invoke, SavingADraftWhoseIdIsNoIdentifierStoresNothing) {
  std::filesystem::create_directories(data() / "inbox");
  std::ofstream(data() / "inbox" / "hand.json", std::ios::binary)
      << R"({"id":"hand-made","title":"Vase","priceCents":900,"link":"","platform":"","note":"","receivedAt":""})";
  Driver d(root_.path());
  // The id is refused before anything is stored, and a second attempt answers the same, so the
  // file was not consumed.
  EXPECT_EQ(d.call(call("save_draft", R"({"id":"hand-made"})")), R"({"err":"Ungültige Entwurfs-ID"})");
  EXPECT_EQ(d.call(call("save_draft", R"({"id":"hand-made"})")), R"({"err":"Ungültige Entwurfs-ID"})");
  auto loaded = json::parse_value(d.call(call("load_data")));
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(loaded->find("ok")->find("articles")->as_array().empty());
  // The hand-made draft is still listed, and no article was made from it.
  EXPECT_EQ(loaded->find("ok")->find("drafts")->as_array().size(), 1u);
}

TEST_F(Invoke, ExportsABookAndRestoresItFromTheFile) {
  std::string backup = (root_.path() / "sicherung.json").string();
  std::string csv = (root_.path() / "artikel.csv").string();
  {
    // The scope ends the driver, closing its pipes and waiting for it, before the CSV file is
    // read.
    Driver d(root_.path());
    ASSERT_EQ(d.call(call("insert_examples")), R"({"ok":null})");
    // This line gets no reply of its own: it gives the choice for the file dialog of the next
    // command, and null further down stands for a cancelled dialog.
    d.send(R"({"dialog":")" + backup + R"("})");
    EXPECT_EQ(d.call(call("export_file", R"({"kind":"json"})")), R"({"ok":")" + backup + R"("})");
    d.send(R"({"dialog":")" + csv + R"("})");
    EXPECT_EQ(d.call(call("export_file", R"({"kind":"csv"})")), R"({"ok":")" + csv + R"("})");
    // Removing the three examples empties the book, so the three articles seen after
    // confirm_import can only come from the backup file.
    ASSERT_EQ(d.call(call("remove_examples")), R"({"ok":3})");
    // A cancelled preview leaves nothing to confirm.
    d.send(R"({"dialog":null})");
    EXPECT_EQ(d.call(call("preview_import")), R"({"ok":null})");
    d.send(R"({"dialog":")" + backup + R"("})");
    std::string preview = d.call(call("preview_import"));
    // The preview only counts what the file holds; nothing is replaced until confirm_import.
    EXPECT_TRUE(std::regex_match(preview, std::regex(R"(\{"ok":\{"articles":3,"sales":\d+,"history":\d+,"expenses":\d+,"tasks":\d+,"exportedAt":".*"\}\})")))
        << preview;
    std::string restored = d.call(call("confirm_import"));
    // confirm_import answers the path of a copy of the book taken before the import, named with an
    // eight-digit and a six-digit timestamp.
    EXPECT_TRUE(std::regex_match(restored, std::regex(R"(\{"ok":".*/safety-backups/kontavista-\d{8}-\d{6}-pre-import-.*\.db"\})")))
        << restored;
    auto loaded = json::parse_value(d.call(call("load_data")));
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->find("ok")->find("articles")->as_array().size(), 3u);
  }
  std::ifstream in(csv, std::ios::binary);
  std::string header;
  std::getline(in, header);
  // 18 separators mean 19 columns in the header line.
  EXPECT_EQ(std::count(header.begin(), header.end(), ';'), 18);
}

// Every answered write survives a hard kill of the process, and the file stays sound.
TEST_F(Invoke, KeepsEveryAnsweredWriteWhenKilledInTheMiddle) {
  std::vector<std::string> answered;
  {
    Driver d(root_.path());
    // Each of these 40 creates is answered before the next is sent, so all 40 count as written.
    for (int i = 0; i < 40; ++i) {
      std::string a = d.call(call("create_article", R"({"input":)" + article_json("Artikel " + std::to_string(i)) + "}"));
      ASSERT_EQ(a.rfind(R"({"ok":)", 0), 0u) << a;
      answered.push_back(member_of(a, "id"));
    }
    // More writes on their way when the kill comes.
    for (int i = 0; i < 20; ++i) d.send(call("create_article", R"({"input":)" + article_json("spät") + "}"));
    // Up to 20 lines may still be unread or half done when SIGKILL arrives; only the answered ids
    // are checked below.
    d.kill_hard();
  }
  sqlite3* db = nullptr;
  // The process has been reaped by kill_hard, so this connection is the only one open on the book.
  ASSERT_EQ(sqlite3_open((data() / "kontavista.db").string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // integrity_check returns a single row reading "ok" when it finds no damage.
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  // Prepared once and rebound per id; sqlite3_reset after each step makes the statement ready for
  // the next binding.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM articles WHERE id=?1", -1, &st, nullptr), SQLITE_OK);
  for (const std::string& id : answered) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on the lifetime
    // of id.
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Exactly 1 means the article is present and stored only once.
    EXPECT_EQ(sqlite3_column_int(st, 0), 1) << id;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
}  // namespace quorvel
