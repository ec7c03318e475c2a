// The backup file and the restore: the checks in their order, the preview and
// the remembered path, the confirmation with its safety copy, and the
// replacement that is stored whole or not at all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <regex>
#include <stdexcept>

#include "desktop/store/backup.hpp"
#include "desktop/store/csv_export.hpp"
#include "desktop/store/settings.hpp"
#include "desktop/store/tests/fake_dialogs.hpp"
#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

// Expected message for a sale or a history entry whose article id does not occur among the file's
// articles; the check table and the preview test both compare against it.
constexpr const char* kOrphanText = "Import enthält verwaiste Verkaufsvorgänge oder Verlaufsdaten";

// Writes the bytes exactly as given: binary mode avoids newline translation and trunc drops any
// longer earlier content. The fatal assertion returns only from this helper, so a caller keeps
// running after a failed write.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good());
}

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string rather
// than an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two articles, one sale, two history entries, one expense, one task: valid.
Snapshot small_snapshot() {
  // Each counted list is sized to match the tight limits below (two articles, one sale, one
  // expense, one task), so adding one item to any of them crosses its limit.
  Snapshot s;
  // Version 2 is what the export writes; the check table shows that 1 and 2 are accepted while 0
  // and 3 are refused.
  s.formatVersion = 2;
  s.exportedAt = "2025-03-02T09:00:00+00:00";
  Article a1{"a1", StoreTest::article_input("Lederjacke"), "2025-03-01T08:00:00+00:00",
             "2025-03-01T08:00:00+00:00", false};
  Article a2{"a2", StoreTest::article_input("Stiefel", "Im Bestand"), "2025-03-01T08:01:00+00:00",
             "2025-03-01T08:01:00+00:00", true};
  s.articles = {a1, a2};
  Sale sale;
  sale.id = "s1";
  sale.input = StoreTest::sale_input("a1");
  sale.status = "active";
  sale.createdAt = "2025-03-01T09:00:00+00:00";
  s.sales = {sale};
  // Both history entries point at articles in the file, so the orphan check passes until a case
  // changes an id.
  s.history = {{"h1", "a1", "Erfasst", "Lederjacke", "2025-03-01T08:00:00+00:00"},
               {"h2", "a2", "Erfasst", "Stiefel", "2025-03-01T08:01:00+00:00"}};
  // A non-zero amount; the case with amount 0 shows that zero is refused.
  s.expenses = {{"e1", {"Klebeband", "Material", 399, "2025-03-01", ""}, "2025-03-01T10:00:00+00:00"}};
  // The task names a1, which is in the file, and has a real calendar date, so it passes until a
  // case breaks one of them.
  s.tasks = {{"t1", {"Fotos machen", "a1", "2025-03-05", ""}, "", "2025-03-01T11:00:00+00:00"}};
  s.settings = default_settings();
  s.settings.onboarded = true;
  return s;
}

// The paired cases fix the order of the checks: the version before the counts, duplicate article
// ids before article fields, articles before expenses, expenses before tasks, tasks before
// duplicate expense ids, those before duplicate task ids, and those before orphans. In each pair
// both faults are present, and only the earlier check's message is answered.
TEST(SnapshotChecks, RunInTheirOrderAndAnswerTheFirstFailure) {
  // Read against small_snapshot: a limit of 2 articles and 1 each of sales, expenses and tasks, so
  // the unchanged snapshot sits exactly at every limit.
  SnapshotLimits tight{2, 1, 1, 1};
  struct Case {
    const char* name;
    std::function<void(Snapshot&)> change;
    std::string expected;  // empty: the snapshot passes
    // A default SnapshotLimits carries the large limits checked in the next test, so most cases
    // are never near a count limit.
    SnapshotLimits limits = {};
  };
  const std::vector<Case> cases = {
      {"valid", [](Snapshot&) {}, ""},
      {"version 1", [](Snapshot& s) { s.formatVersion = 1; }, ""},
      {"version 0", [](Snapshot& s) { s.formatVersion = 0; }, "Unbekannte Exportversion"},
      {"version 3", [](Snapshot& s) { s.formatVersion = 3; }, "Unbekannte Exportversion"},
      {"version before count",
       [](Snapshot& s) {
         // Version 3 combined with one sale over the tight limit: the version message wins, so the
         // version is checked before any count.
         s.formatVersion = 3;
         s.sales.push_back(s.sales[0]);
       },
       "Unbekannte Exportversion", tight},
      {"every list at its limit", [](Snapshot&) {}, "", tight},
      {"one article too many", [](Snapshot& s) { s.articles.push_back(s.articles[0]); }, "Import zu groß", tight},
      {"one sale too many", [](Snapshot& s) { s.sales.push_back(s.sales[0]); }, "Import zu groß", tight},
      {"one expense too many", [](Snapshot& s) { s.expenses.push_back(s.expenses[0]); }, "Import zu groß", tight},
      {"one task too many", [](Snapshot& s) { s.tasks.push_back(s.tasks[0]); }, "Import zu groß", tight},
      {"history is not counted",
       [](Snapshot& s) { s.history.insert(s.history.end(), 10, s.history[0]); }, "", tight},
      {"duplicate article before its status",
       [](Snapshot& s) {
         // a2 takes a1's id and also gets an unknown status; the duplicate message wins.
         s.articles[1].id = "a1";
         s.articles[1].input.status = "Weg";
       },
       "Doppelte Artikel-ID"},
      {"article ids compared byte for byte",
       [](Snapshot& s) {
         // "A1" differs from "a1" only in case and passes, so ids are not case-folded. The history
         // entry is moved along so the orphan check still finds its article.
         s.articles[1].id = "A1";
         s.history[1].articleId = "A1";
       },
       ""},
      {"article name empty", [](Snapshot& s) { s.articles[1].input.name = " "; }, "Artikeldaten sind ungültig."},
      {"article status unknown", [](Snapshot& s) { s.articles[0].input.status = "online"; }, "Unbekannter Status."},
      {"article before expense",
       [](Snapshot& s) {
         // An unknown article status together with a zero expense amount; the article message
         // wins.
         s.articles[1].input.status = "x";
         s.expenses[0].input.amountCents = 0;
       },
       "Unbekannter Status."},
      {"expense amount 0", [](Snapshot& s) { s.expenses[0].input.amountCents = 0; },
       "Ausgabe ist unvollständig oder ungültig."},
      {"expense before task",
       [](Snapshot& s) {
         // A category the expense check refuses, together with an empty task title; the expense
         // message wins.
         s.expenses[0].input.category = "Essen";
         s.tasks[0].input.title = "";
       },
       "Ausgabe ist unvollständig oder ungültig."},
      {"task title blank", [](Snapshot& s) { s.tasks[0].input.title = " \t"; }, "Import enthält ungültige Aufgaben"},
      {"task title of 160 bytes", [](Snapshot& s) { s.tasks[0].input.title = std::string(160, 'x'); }, ""},
      {"task title of 161 bytes", [](Snapshot& s) { s.tasks[0].input.title = std::string(161, 'x'); },
       "Import enthält ungültige Aufgaben"},
      {"task note of 1001 bytes", [](Snapshot& s) { s.tasks[0].input.note = std::string(1001, 'x'); },
       "Import enthält ungültige Aufgaben"},
      {"task due date impossible", [](Snapshot& s) { s.tasks[0].input.dueAt = "2025-02-30"; },
       "Import enthält ungültige Aufgaben"},
      {"task without due date or article",
       [](Snapshot& s) {
         // Both fields empty pass, so a task may have neither a due date nor an article.
         s.tasks[0].input.dueAt = "";
         s.tasks[0].input.articleId = "";
       },
       ""},
      {"task article not in the file", [](Snapshot& s) { s.tasks[0].input.articleId = "a9"; },
       "Import enthält ungültige Aufgaben"},
      {"task before duplicate expense",
       [](Snapshot& s) {
         // A task naming a missing article together with a repeated expense id; the task message
         // comes first.
         s.tasks[0].input.articleId = "a9";
         s.expenses.push_back(s.expenses[0]);
       },
       "Import enthält ungültige Aufgaben"},
      {"duplicate expense before duplicate task",
       [](Snapshot& s) {
         // A repeated expense and a repeated task; the expense id message comes first.
         s.expenses.push_back(s.expenses[0]);
         s.tasks.push_back(s.tasks[0]);
       },
       "Doppelte Ausgaben-ID"},
      {"duplicate task", [](Snapshot& s) { s.tasks.push_back(s.tasks[0]); }, "Doppelte Aufgaben-ID"},
      {"expense and task may share an id", [](Snapshot& s) { s.tasks[0].id = "e1"; }, ""},
      {"duplicate task before orphan sale",
       [](Snapshot& s) {
         // A repeated task together with an orphan sale; the duplicate message comes first.
         s.tasks.push_back(s.tasks[0]);
         s.sales[0].input.articleId = "a9";
       },
       "Doppelte Aufgaben-ID"},
      {"orphan sale", [](Snapshot& s) { s.sales[0].input.articleId = "a9"; }, kOrphanText},
      {"orphan history entry", [](Snapshot& s) { s.history[1].articleId = "a9"; }, kOrphanText},
      {"repeated sale ids pass", [](Snapshot& s) { s.sales.push_back(s.sales[0]); }, ""},
      {"sale amounts and history kinds pass",
       [](Snapshot& s) {
         // None of these values is checked: a negative sale price, an unknown sale status and an
         // unknown history kind all pass validation.
         s.sales[0].input.salePriceCents = -5;
         s.sales[0].status = "weg";
         s.history[0].kind = "Unbekannt";
       },
       ""},
  };
  // Each case starts from a fresh snapshot, so changes never carry over from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Snapshot s = small_snapshot();
    c.change(s);
    Status st = validate_snapshot(s, c.limits);
    if (c.expected.empty()) {
      EXPECT_TRUE(st.ok()) << st.error();
    } else {
      // A fatal assertion here keeps error() from being read on a status that succeeded.
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error(), c.expected);
    }
  }
}

TEST(SnapshotChecks, AcceptAtMostAMillionArticlesExpensesAndTasksAndTwoMillionSales) {
  SnapshotLimits limits;
  EXPECT_EQ(limits.articles, 1'000'000u);
  EXPECT_EQ(limits.sales, 2'000'000u);
  EXPECT_EQ(limits.expenses, 1'000'000u);
  EXPECT_EQ(limits.tasks, 1'000'000u);
  // The file size limit is decimal: 100,000,000 bytes, not a power of two.
  EXPECT_EQ(kMaxBackupFileBytes, 100'000'000u);
}

class BackupTest : public StoreTest {
 public:
  // Everything a restore replaces, as encoded text in list order.
  std::vector<std::string> books() {
    // The lambda returns a value, so EXPECT is used instead of ASSERT. Two equal results mean
    // every article, sale, history entry, expense and task, and the settings, match in content and
    // in list order.
    return with_db([](sqlite::Connection& c) {
      std::vector<std::string> out;
      auto articles = list_articles(c);
      auto sales = list_sales(c);
      auto history = list_history(c);
      auto expenses = list_expenses(c);
      auto tasks = list_tasks(c);
      auto settings = load_settings(c);
      EXPECT_TRUE(articles.ok() && sales.ok() && history.ok() && expenses.ok() && tasks.ok() && settings.ok());
      for (auto& a : *articles) out.push_back(serialize_article(a));
      for (auto& s : *sales) out.push_back(serialize_sale(s));
      for (auto& h : *history) out.push_back(serialize_history_event(h));
      for (auto& e : *expenses) out.push_back(serialize_expense(e));
      for (auto& t : *tasks) out.push_back(serialize_task(t));
      out.push_back(serialize_settings(*settings));
      return out;
    });
  }

  // The error_code overload keeps a missing folder from throwing; no folder means no copy has been
  // made yet, so the answer is 0.
  std::size_t safety_copies() {
    std::error_code ec;
    if (!fs::exists(backup_folder(), ec)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(backup_folder()), {}));
  }

  // Writes the snapshot under root_ and returns the path; reusing a name overwrites the earlier
  // file, which the later tests rely on.
  fs::path file(const std::string& name, const Snapshot& s) {
    fs::path path = root_ / name;
    write_file(path, serialize_snapshot_pretty(s));
    return path;
  }

  // Each call uses a fresh dialog that picks the path. A successful preview leaves the path in the
  // state, where confirm_import later takes it.
  Result<std::optional<ImportPreview>> preview(const fs::path& path) {
    FakeDialogs dialogs;
    dialogs.choose(path);
    return preview_import(dialogs, state());
  }

  // A small book made through the store's own operations.
  void fill_books() {
    // Touches every table a restore replaces: two articles, a sale with a status change and a
    // shipment, an expense, a task and the settings. It also saves a view.
    Article jacket = create("Lederjacke");
    create("Stiefel", "Im Bestand");
    auto sale = record_sale(state(), sale_input(jacket.id));
    ASSERT_TRUE(sale.ok()) << sale.error();
    ASSERT_TRUE(change_status(state(), jacket.id, "Bezahlt").ok());
    ASSERT_TRUE(record_shipment(state(), sale->id, "DHL", "00340434", "2025-03-03").ok());
    ASSERT_TRUE(save_expense(state(), std::nullopt, {"Klebeband", "Material", 399, "2025-03-01", "Rolle"}).ok());
    ASSERT_TRUE(save_task(state(), std::nullopt, {"Fotos machen", jacket.id, "2025-03-05", ""}).ok());
    SettingsPatch patch{true, "Regelmäßig", {"Vinted", "eBay"}, {"Gewinn"}, ""};
    ASSERT_TRUE(update_settings(state(), patch).ok());
    ASSERT_TRUE(save_view(state(), SavedView{"", "Online", "", "Online", "", "", "", ""}).ok());
  }
};

TEST_F(BackupTest, AnExportRestoredLaterBringsBackEveryRecordAndTheSettings) {
  fill_books();
  std::vector<std::string> before = books();
  fs::path backup = root_ / "sicherung.json";
  FakeDialogs dialogs;
  dialogs.choose(backup);
  // Writes the snapshot to the path the dialog picked; "json" is one of the exact kind strings
  // export_file accepts.
  auto exported = export_file(dialogs, state(), "json");
  ASSERT_TRUE(exported.ok()) << exported.error();

  // The file keeps the lists in the export's order.
  auto in_file = parse_snapshot(read_file(backup));
  ASSERT_TRUE(in_file.ok()) << in_file.error();
  // The export writes format version 2, matching small_snapshot.
  EXPECT_EQ(in_file->formatVersion, 2u);
  ASSERT_EQ(in_file->articles.size(), 2u);
  // The first two entries of books() are the articles, so the file keeps list_articles' order and
  // each article's encoding byte for byte.
  EXPECT_EQ(serialize_article(in_file->articles[0]), before[0]);
  EXPECT_EQ(serialize_article(in_file->articles[1]), before[1]);

  // Change the books in every table, then restore.
  create("Neu");
  // Expenses, tasks, articles and settings are all changed, and the ASSERT_NE makes sure the
  // restore has something to undo.
  exec("DELETE FROM expenses");
  exec("UPDATE tasks SET completed_at='2025-04-01T00:00:00+00:00'");
  ASSERT_TRUE(update_settings(state(), SettingsPatch{false, "Gelegentlich", {}, {}, ""}).ok());
  ASSERT_NE(books(), before);

  auto shown = preview(backup);
  ASSERT_TRUE(shown.ok()) << shown.error();
  ASSERT_TRUE(shown->has_value());
  // The history count is taken from the file, so this comparison does not depend on how many
  // entries fill_books' operations produced.
  EXPECT_EQ(serialize_import_preview(**shown),
            R"({"articles":2,"sales":1,"history":)" + std::to_string(in_file->history.size()) +
                R"(,"expenses":1,"tasks":1,"exportedAt":")" + in_file->exportedAt + R"("})");
  auto copy = confirm_import(state());
  ASSERT_TRUE(copy.ok()) << copy.error();
  EXPECT_EQ(books(), before);
  // The stored row holds the same encoded text that books() produced before the change.
  EXPECT_EQ(text("SELECT data FROM articles WHERE id='" + in_file->articles[0].id + "'"), before[0]);
}

TEST_F(BackupTest, TheRestoreFirstCopiesTheDatabaseAsItWasAndAnswersThatCopysPath) {
  // This article exists only before the restore, so finding it in the copy shows the copy was
  // taken first.
  create("Alt");
  Snapshot s = small_snapshot();
  ASSERT_TRUE(preview(file("b.json", s)).ok());
  auto copy = confirm_import(state());
  ASSERT_TRUE(copy.ok()) << copy.error();

  fs::path path(copy.value());
  EXPECT_EQ(path.parent_path(), backup_folder());
  // The copy lives in backup_folder() and its name contains "-pre-import-".
  EXPECT_NE(path.filename().string().find("-pre-import-"), std::string::npos);
  // Opened read-only, so the inspection cannot change the copy.
  auto old = sqlite::Connection::open(path.string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(old.ok()) << old.error();
  auto stmt = old->prepare("SELECT data FROM articles");
  ASSERT_TRUE(stmt.ok());
  // Exactly one row, "Alt": the second step() reports no further row.
  ASSERT_TRUE(stmt->step().value());
  EXPECT_NE(stmt->column_text(0).value().find("\"Alt\""), std::string::npos);
  EXPECT_FALSE(stmt->step().value());
  // The live database now holds small_snapshot's two articles and no longer holds "Alt".
  EXPECT_EQ(count("SELECT COUNT(*) FROM articles"), 2);
}

TEST_F(BackupTest, ARestoreThatFailsOnTheWayStoresNothingButKeepsItsSafetyCopy) {
  struct Case {
    const char* name;
    const char* trigger;  // SQL run on the database before the restore, or nullptr
    std::function<void(Snapshot&)> change;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a task refused by the database",
       "CREATE TRIGGER refuse BEFORE INSERT ON tasks BEGIN SELECT RAISE(ABORT, 'tasks refused'); END",
       [](Snapshot&) {}, "tasks refused"},
      {"the settings refused by the database",
       "CREATE TRIGGER refuse BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'settings refused'); END",
       [](Snapshot&) {}, "settings refused"},
      {"a repeated sale id", nullptr, [](Snapshot& s) { s.sales.push_back(s.sales[0]); },
       "UNIQUE constraint failed: sales.id"},
  };
  // Filled once: since a failed restore stores nothing, every case starts from the same books.
  fill_books();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trigger is created before `before` is read, so the comparison covers the database as it
    // is with the trigger in place.
    if (c.trigger) exec(c.trigger);
    std::vector<std::string> before = books();
    std::size_t copies = safety_copies();
    Snapshot s = small_snapshot();
    c.change(s);
    ASSERT_TRUE(preview(file("b.json", s)).ok());
    auto restored = confirm_import(state());
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(restored.error(), c.expected);
    EXPECT_EQ(books(), before);
    // One new safety copy per attempt, made before the replacement and kept after it fails.
    EXPECT_EQ(safety_copies(), copies + 1);
    // A failed confirmation has still used up the remembered path.
    EXPECT_EQ(confirm_import(state()).error(), "Bitte zuerst eine Datei prüfen");
    // Dropped so the next case does not run into this trigger.
    exec("DROP TRIGGER IF EXISTS refuse");
  }
}

TEST_F(BackupTest, ASecondPreviewThatIsCancelledOrFailsKeepsThePathOfTheFirst) {
  Snapshot first = small_snapshot();
  fs::path good = file("gut.json", first);
  Snapshot orphan = small_snapshot();
  orphan.sales[0].input.articleId = "a9";
  Snapshot newer = small_snapshot();
  newer.formatVersion = 3;
  fs::path big = root_ / "gross.json";
  write_file(big, "");
  // Extends the empty file to one byte over kMaxBackupFileBytes; the extension is filled with zero
  // bytes.
  fs::resize_file(big, kMaxBackupFileBytes + 1);
  fs::path broken = root_ / "kaputt.json";
  write_file(broken, "{\"formatVersion\":2,");
  // The expected message comes from the parser itself, so the test does not depend on the parser's
  // wording.
  std::string broken_text = parse_snapshot("{\"formatVersion\":2,").error();
  fs::path no_settings = root_ / "ohne.json";
  // Valid JSON that lacks the settings field (and the expense and task lists).
  write_file(no_settings, R"({"formatVersion":2,"exportedAt":"","articles":[],"sales":[],"history":[]})");

  struct Case {
    const char* name;
    std::function<void(FakeDialogs&)> script;
    std::string expected;  // empty: cancelled
  };
  const std::vector<Case> cases = {
      {"cancelled", [](FakeDialogs& d) { d.cancel(); }, ""},
      {"dialog failure", [](FakeDialogs& d) { d.fail_with("Dialog nicht verfügbar"); }, "Dialog nicht verfügbar"},
      {"missing file", [&](FakeDialogs& d) { d.choose(root_ / "fehlt.json"); }, "No such file or directory"},
      {"file too large", [&](FakeDialogs& d) { d.choose(big); }, "Datei zu groß"},
      {"not a whole JSON value", [&](FakeDialogs& d) { d.choose(broken); }, broken_text},
      {"settings missing", [&](FakeDialogs& d) { d.choose(no_settings); },
       parse_snapshot(read_file(no_settings)).error()},
      {"unknown version", [&](FakeDialogs& d) { d.choose(file("neu.json", newer)); }, "Unbekannte Exportversion"},
      {"orphan sale", [&](FakeDialogs& d) { d.choose(file("waise.json", orphan)); }, kOrphanText},
  };
  // Makes sure the "settings missing" case fails because of the settings field and not for some
  // other reason.
  EXPECT_NE(cases[5].expected.find("missing field `settings`"), std::string::npos);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round first remembers the good file, because the confirmation at the end of the round
    // uses that path up.
    ASSERT_TRUE(preview(good).ok());
    FakeDialogs second;
    c.script(second);
    auto answer = preview_import(second, state());
    if (c.expected.empty()) {
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_FALSE(answer->has_value());
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error(), c.expected);
    }
    // Whatever the outcome, the second preview asks exactly once with an open dialog and the
    // backup filter.
    ASSERT_EQ(second.asked.size(), 1u);
    EXPECT_EQ(second.asked[0].dialog, "open");
    EXPECT_EQ(second.asked[0].filter.name, "Quorvel Backup");
    EXPECT_EQ(second.asked[0].filter.extension, "json");
    // The confirmation restores the first file.
    auto restored = confirm_import(state());
    ASSERT_TRUE(restored.ok()) << restored.error();
    // The ids a1 and a2 come from the first file, which shows that the failed or cancelled second
    // preview left the first path in place.
    EXPECT_EQ(count("SELECT COUNT(*) FROM articles WHERE id IN ('a1','a2')"), 2);
  }
}

TEST_F(BackupTest, APreviewCancelledBeforeAnyOtherLeavesNothingToConfirm) {
  FakeDialogs dialogs;
  dialogs.cancel();
  auto answer = preview_import(dialogs, state());
  ASSERT_TRUE(answer.ok());
  EXPECT_FALSE(answer->has_value());
  // A cancelled first preview stores no path, so there is nothing to confirm.
  EXPECT_EQ(confirm_import(state()).error(), "Bitte zuerst eine Datei prüfen");
}

TEST_F(BackupTest, AnExportTheRestoreWouldRefuseIsNotWrittenAndTheEarlierFileStays) {
  fill_books();
  fs::path probe = root_ / "probe.json";
  // A probe export under the default limit measures how large this book's backup is.
  ASSERT_TRUE(with_db([&](sqlite::Connection& c) { return export_snapshot(c, probe); }).ok());
  // The time stamp's fraction has 0 to 9 digits, so two exports of the same
  // books differ in size by at most 10 bytes.
  const std::uintmax_t size = fs::file_size(probe);

  fs::path target = root_ / "sicherung.json";
  // An earlier file with mode 0600 lets the refused cases check that both its content and its mode
  // stay.
  write_file(target, "alte Sicherung");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::uintmax_t limit;
    bool written;
  };
  // With a probe of, say, 5000 bytes, a later export is between 4990 and 5010 bytes. A limit of
  // 4989 (size - 11) is therefore always exceeded, and 5010 (size + 10) always fits.
  const std::vector<Case> cases = {
      {"far above the limit", 1000, false},
      {"just above the limit", size - 11, false},
      {"within the limit", size + 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status st = with_db([&](sqlite::Connection& conn) { return export_snapshot(conn, target, c.limit); });
    if (c.written) {
      ASSERT_TRUE(st.ok()) << st.error();
      EXPECT_LE(fs::file_size(target), c.limit);
      // A file the export accepted also passes the restore's preview.
      EXPECT_TRUE(preview(target).ok());
      continue;
    }
    ASSERT_FALSE(st.ok());
    std::smatch m;
    // Both numbers use dots as thousands separators, so a limit of 1000 appears as "1.000".
    ASSERT_TRUE(std::regex_match(st.error(), m,
                                 std::regex("Sicherung nicht geschrieben: Sie wäre ([0-9.]+) Bytes groß, "
                                            "wiederherstellen lassen sich Dateien bis ([0-9.]+) Bytes\\.")))
        << st.error();
    // Drops the separators so the numbers can be compared as integers.
    auto digits = [](std::string text) { return std::regex_replace(text, std::regex("\\."), ""); };
    // The reported size is above the limit but no larger than any export of this book can be.
    EXPECT_LE(std::stoull(digits(m[1].str())), size + 10);
    EXPECT_GT(std::stoull(digits(m[1].str())), c.limit);
    EXPECT_EQ(digits(m[2].str()), std::to_string(c.limit));
    if (c.limit == 1000) {
      EXPECT_EQ(m[2].str(), "1.000");
    }
    // A refused export leaves the earlier file's content and mode untouched.
    EXPECT_EQ(read_file(target), "alte Sicherung");
    EXPECT_EQ(mode_of(target), 0600u);
  }
}

TEST_F(BackupTest, ARestoreWhoseSafetyCopyMeetsAFullDiskReplacesNothing) {
  fill_books();
  fs::path path = root_ / "sicherung.json";
  ASSERT_TRUE(with_db([&](sqlite::Connection& c) { return export_snapshot(c, path); }).ok());
  ASSERT_TRUE(preview(path).ok());
  // Added after the backup, so a restore that went through would remove it.
  create("Nach der Sicherung");
  std::vector<std::string> before = books();
  // Everything in the main file, so that only the copy has to grow a file.
  exec("PRAGMA wal_checkpoint(TRUNCATE)");
  // 16384 bytes is below the checkpointed database file's size, so the safety copy cannot be
  // written in full.
  const std::uintmax_t limit = 16384;
  ASSERT_GT(fs::file_size(database_file()), limit);

  // The block below ends the FileSizeLimit before any check reads the database or the backup
  // folder.
  Result<std::string> answer = fail("");
  {
    FileSizeLimit full(limit);
    answer = confirm_import(state());
  }
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "Sicherheitskopie konnte nicht geschrieben werden: File too large");
  EXPECT_EQ(safety_copies(), 0u);  // no partial copy, no temporary file
  EXPECT_EQ(books(), before);
}

TEST_F(BackupTest, AFileOfExactlyTheSizeLimitIsRead) {
  Snapshot s = small_snapshot();
  // The expense and task lists are left empty; the exportedAt text is arbitrary, and the preview
  // passes it through as it is.
  s.expenses.clear();
  s.tasks.clear();
  s.exportedAt = "kein Datum";
  std::string bytes = serialize_snapshot_pretty(s);
  // Pads with spaces to exactly kMaxBackupFileBytes. The whitespace after the JSON value is
  // accepted, and a file of exactly the limit is read.
  bytes.resize(kMaxBackupFileBytes, ' ');
  fs::path path = root_ / "voll.json";
  write_file(path, bytes);
  // Frees the 100 MB buffer before the preview reads the file again.
  bytes.clear();
  bytes.shrink_to_fit();

  auto answer = preview(path);
  ASSERT_TRUE(answer.ok()) << answer.error();
  ASSERT_TRUE(answer->has_value());
  EXPECT_EQ(serialize_import_preview(**answer),
            R"({"articles":2,"sales":1,"history":2,"expenses":0,"tasks":0,"exportedAt":"kein Datum"})");

  // Grown by one byte after the preview: the confirmation judges the file now.
  std::ofstream(path, std::ios::app) << ' ';
  // A known article: a count of 1 afterwards shows that the database was not replaced.
  create("Bleibt");
  std::size_t copies = safety_copies();
  // The confirmation measures the file again, now one byte over the limit, and refuses before any
  // safety copy is made.
  EXPECT_EQ(confirm_import(state()).error(), "Datei zu groß");
  EXPECT_EQ(count("SELECT COUNT(*) FROM articles"), 1);
  EXPECT_EQ(safety_copies(), copies);
}

TEST_F(BackupTest, AVersionOneFileEmptiesExpensesAndTasksAndSettingsAreRestoredAsTheyAre) {
  fill_books();
  // Unusual settings (not onboarded, an unknown usage type, 31 platforms) are stored exactly as
  // they are, which shows the restore does not check settings.
  Settings odd = default_settings();
  odd.onboarded = false;
  odd.usageType = "Unbekannt";
  for (int i = 0; i < 31; ++i) odd.platforms.push_back("P" + std::to_string(i));
  fs::path path = root_ / "v1.json";
  // A version 1 file has no expense or task lists.
  write_file(path, R"({"formatVersion":1,"exportedAt":"2024-01-01T00:00:00+00:00","articles":[],"sales":[],)"
                   R"("history":[],"settings":)" +
                       serialize_settings(odd) + "}");
  auto answer = preview(path);
  ASSERT_TRUE(answer.ok()) << answer.error();
  ASSERT_TRUE(confirm_import(state()).ok());
  // Every table is emptied, including expenses and tasks, which a version 1 file does not mention.
  for (const char* table : {"articles", "sales", "history", "expenses", "tasks"}) {
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }
  EXPECT_EQ(text("SELECT value FROM kv WHERE key='settings'"), serialize_settings(odd));
}

TEST_F(BackupTest, AConfirmationTakesThePathWhateverItsOutcome) {
  // Nothing has been previewed yet.
  EXPECT_EQ(confirm_import(state()).error(), "Bitte zuerst eine Datei prüfen");
  ASSERT_TRUE(preview(file("b.json", small_snapshot())).ok());
  ASSERT_TRUE(confirm_import(state()).ok());
  // A successful confirmation also uses up the path.
  EXPECT_EQ(confirm_import(state()).error(), "Bitte zuerst eine Datei prüfen");

  // Made invalid between preview and confirmation: refused before the copy.
  Snapshot s = small_snapshot();
  fs::path path = file("b.json", s);
  ASSERT_TRUE(preview(path).ok());
  // The file is rewritten after the preview; the confirmation reads and checks it again and
  // refuses version 7.
  s.formatVersion = 7;
  file("b.json", s);
  std::size_t copies = safety_copies();
  EXPECT_EQ(confirm_import(state()).error(), "Unbekannte Exportversion");
  // The refusal comes before the safety copy, so no copy is added.
  EXPECT_EQ(safety_copies(), copies);
  EXPECT_EQ(confirm_import(state()).error(), "Bitte zuerst eine Datei prüfen");
}

TEST_F(BackupTest, APoisonedImportLockIsReportedByPreviewAndConfirmationAlone) {
  fs::path path = file("b.json", small_snapshot());
  ASSERT_TRUE(preview(path).ok());
  // An exception thrown while the guard from pending_import.lock() is alive leaves that lock
  // poisoned, as the next two checks show.
  EXPECT_THROW(
      {
        auto pending = state().pending_import.lock();
        throw std::runtime_error("internal fault");
      },
      std::runtime_error);
  // The preview needs the import lock to remember its path, so it reports the lock as well.
  EXPECT_EQ(preview(path).error(), "Import gesperrt");
  EXPECT_EQ(confirm_import(state()).error(), "Import gesperrt");
  // The database lock is a different one.
  create("Geht noch");
  // Articles can still be written, because the import lock and the database lock are separate.
  EXPECT_EQ(count("SELECT COUNT(*) FROM articles"), 1);
}

TEST_F(BackupTest, APoisonedDatabaseLockStopsTheConfirmationButNotThePreview) {
  fs::path path = file("b.json", small_snapshot());
  // The state is made outside the throwing block, so the block only takes the database lock and
  // poisons it.
  state();
  EXPECT_THROW(
      {
        auto db = lock_db(state());
        throw std::runtime_error("internal fault");
      },
      std::runtime_error);
  auto answer = preview(path);
  // The preview does not need the database lock.
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(confirm_import(state()).error(), "Datenbank gesperrt");
  // The path was taken before the database lock was tried.
  auto pending = state().pending_import.lock();
  ASSERT_TRUE(pending.has_value());
  // The outer optional is the lock result and the inner one is the remembered path, which is now
  // empty.
  EXPECT_FALSE((**pending).has_value());
}

}  // namespace
}  // namespace quorvel::testing
