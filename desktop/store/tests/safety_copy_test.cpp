// Safety copies beside a second window on the same books: a real other
// process (second_window, built beside these tests) that opens the database
// as the program does and commits and checkpoints while copies are taken.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/store/backup.hpp"
#include "desktop/store/tests/fake_dialogs.hpp"
#include "desktop/store/tests/second_window_process.hpp"
#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

class SafetyCopyTest : public StoreTest {
 protected:
  // The answer of one statement on a copy, opened as a file of its own.
  static std::string ask_copy(const fs::path& copy, const std::string& sql) {
    auto conn = sqlite::Connection::open(copy.string(), SQLITE_OPEN_READONLY);
    if (!conn) return conn.error();
    auto stmt = conn->prepare(sql);
    if (!stmt) return stmt.error();
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) return "no row";
    if (auto number = stmt->column_int64(0)) return std::to_string(*number);
    auto value = stmt->column_text(0);
    return value ? *value : value.error();
  }

  void store_articles(int n) {
    auto stored = with_db([&](sqlite::Connection& c) {
      return with_transaction(c, [&]() -> Status {
        for (int i = 0; i < n; ++i) {
          auto stored = insert_article(c, article_input("Artikel " + std::to_string(i)), false);
          if (!stored) return std::move(stored).take_error();
        }
        return {};
      });
    });
    ASSERT_TRUE(stored.ok()) << stored.error();
  }
};

TEST_F(SafetyCopyTest, EveryCopyHoldsACommittedStateWhileAnotherWindowCommitsAndCheckpoints) {
  const int articles = 300;
  store_articles(articles);
  const fs::path backup = root_ / "buch.json";
  ASSERT_TRUE(with_db([&](sqlite::Connection& c) { return export_snapshot(c, backup); }).ok());

  // Batches of 25 changes: each of the other window's checkpoints writes
  // pages all over the main file.
  SecondWindow window({"churn", "25"});
  ASSERT_EQ(window.line(), "bereit");
  std::vector<fs::path> copies;
  for (int i = 0; i < 40; ++i) {
    auto copy = with_db([](sqlite::Connection& c) { return safety_backup(c, "pre-import"); });
    ASSERT_TRUE(copy.ok()) << copy.error();
    copies.push_back(*copy);
  }
  for (int i = 0; i < 20; ++i) {
    FakeDialogs dialogs;
    dialogs.choose(backup);
    auto preview = preview_import(dialogs, state());
    ASSERT_TRUE(preview.ok()) << preview.error();
    auto copy = confirm_import(state());
    ASSERT_TRUE(copy.ok()) << copy.error();
    copies.push_back(*copy);
  }
  ASSERT_EQ(window.finish(SIGTERM), 0);
  ASSERT_GT(std::stoll(window.line()), 0);

  // In every committed state each article is "Online" after an even number
  // of status changes and "Pausiert" after an odd one.
  const std::string torn =
      "SELECT count(*) FROM articles a WHERE status <> CASE (SELECT count(*) FROM history h "
      "WHERE h.article_id=a.id AND h.kind='Status') % 2 WHEN 0 THEN 'Online' ELSE 'Pausiert' END";
  std::set<std::string> states;
  for (const fs::path& copy : copies) {
    SCOPED_TRACE(copy.filename().string());
    ASSERT_EQ(ask_copy(copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(ask_copy(copy, "SELECT count(*) FROM articles"), std::to_string(articles));
    EXPECT_EQ(ask_copy(copy, torn), "0");
    states.insert(ask_copy(copy, "SELECT count(*) FROM history"));
  }
  // The other window's changes went on between the copies.
  EXPECT_GT(states.size(), 1u);
}

TEST_F(SafetyCopyTest, AWriteAfterACopyReachesAWindowOpenedLater) {
  create("Kamera");
  auto copy = with_db([](sqlite::Connection& c) { return safety_backup(c, "pre-import"); });
  ASSERT_TRUE(copy.ok()) << copy.error();
  // Another window comes and goes while this one stays open.
  run_second_window({"add", "Vase"});
  create("Lampe");
  EXPECT_EQ(run_second_window({"count", "Lampe"}), "1");
  EXPECT_EQ(run_second_window({"count", "Vase"}), "1");
  EXPECT_EQ(count("SELECT count(*) FROM articles"), 3);
}

TEST_F(SafetyCopyTest, NoCopyIsWrittenWhileAnotherWindowKeepsTheLogInUse) {
  create("Kamera");
  // A backup of one article, for the restore below to refuse.
  const fs::path backup = root_ / "buch.json";
  ASSERT_TRUE(with_db([&](sqlite::Connection& c) { return export_snapshot(c, backup); }).ok());
  struct Way {
    const char* name;
    std::function<Result<std::string>()> copy;
  };
  const std::vector<Way> ways = {
      {"a copy alone",
       [&]() -> Result<std::string> {
         QV_TRY(fs::path copy, with_db([](sqlite::Connection& c) { return safety_backup(c, "pre-import"); }));
         return copy.string();
       }},
      {"a restore, which copies and replaces under one write lock",
       [&]() -> Result<std::string> {
         FakeDialogs dialogs;
         dialogs.choose(backup);
         QV_TRY([[maybe_unused]] auto preview, preview_import(dialogs, state()));
         return confirm_import(state());
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::int64_t before = count("SELECT count(*) FROM articles");
    SecondWindow window({"hold"});
    ASSERT_EQ(window.line(), "bereit");
    // The other window reads an older state than this write, so the log can
    // be neither emptied nor ignored.
    create("Lampe");
    ASSERT_TRUE(with_db([](sqlite::Connection& c) { return c.set_busy_timeout(20); }).ok());
    auto refused = way.copy();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Sicherheitskopie konnte nicht geschrieben werden: database is locked");
    EXPECT_TRUE(fs::is_empty(backup_folder()));
    EXPECT_EQ(count("SELECT count(*) FROM articles"), before + 1);
    EXPECT_FALSE(with_db([](sqlite::Connection& c) { return c.in_transaction(); }));

    ASSERT_EQ(window.finish(), 0);
    ASSERT_TRUE(with_db([](sqlite::Connection& c) { return c.set_busy_timeout(5000); }).ok());
    auto copy = way.copy();
    ASSERT_TRUE(copy.ok()) << copy.error();
    EXPECT_EQ(ask_copy(*copy, "SELECT count(*) FROM articles"), std::to_string(before + 1));
    for (const auto& entry : fs::directory_iterator(backup_folder())) fs::remove(entry.path());
  }
  // The restore replaced the books by the backup's one article.
  EXPECT_EQ(count("SELECT count(*) FROM articles"), 1);
}

// Another window's reads are one read transaction each (a whole load_data or
// export), so one can hold an older state for a while; a restore begun just
// then waits for it to end and goes through instead of being refused.
TEST_F(SafetyCopyTest, ARestoreWaitsForAnotherWindowsReadToEndAndThenCopies) {
  create("Kamera");
  const fs::path backup = root_ / "buch.json";
  ASSERT_TRUE(with_db([&](sqlite::Connection& c) { return export_snapshot(c, backup); }).ok());
  SecondWindow window({"hold"});
  ASSERT_EQ(window.line(), "bereit");
  create("Lampe");  // newer than the other window's state
  // The other window's read ends after a second, as a long one would.
  std::thread reader_ends([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(window.finish(), 0);
  });
  FakeDialogs dialogs;
  dialogs.choose(backup);
  auto preview = preview_import(dialogs, state());
  auto restored = preview ? confirm_import(state()) : Result<std::string>(fail(preview.error()));
  reader_ends.join();
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(ask_copy(*restored, "SELECT count(*) FROM articles"), "2");
  EXPECT_EQ(count("SELECT count(*) FROM articles"), 1);
}

}  // namespace
}  // namespace quorvel::testing
