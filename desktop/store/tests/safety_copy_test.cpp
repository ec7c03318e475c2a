// Safety copies beside a second window on the same books: a real other
// process (second_window, built beside these tests) that opens the database
// as the program does and commits and checkpoints while copies are taken.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "desktop/store/backup.hpp"
#include "desktop/store/tests/fake_dialogs.hpp"
#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

// The helper program started with `args`: its standard output is read line by
// line, its standard input stays open until finish().
class SecondWindow {
 public:
  explicit SecondWindow(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    std::vector<std::string> argv_text = {SECOND_WINDOW_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = ::fdopen(out[0], "r");
  }
  SecondWindow(const SecondWindow&) = delete;
  SecondWindow& operator=(const SecondWindow&) = delete;
  ~SecondWindow() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      finish();
    }
    if (from_child_) std::fclose(from_child_);
  }

  // The next line it wrote, without its line break; "" at the end.
  std::string line() {
    std::string text;
    for (int c; (c = std::fgetc(from_child_)) != EOF && c != '\n';) text.push_back(static_cast<char>(c));
    return text;
  }

  // Closes its standard input, sends `signal` unless 0, and waits for its
  // end: its exit code, or -1 when it did not exit by itself.
  int finish(int signal = 0) {
    if (to_child_ >= 0) ::close(to_child_);
    to_child_ = -1;
    if (pid_ <= 0) return -1;
    if (signal != 0) ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  FILE* from_child_ = nullptr;
};

// Runs the helper program to its end and answers its first line.
std::string run_second_window(const std::vector<std::string>& args) {
  SecondWindow window(args);
  std::string first = window.line();
  EXPECT_EQ(window.finish(), 0) << args[0];
  return first;
}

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
  SecondWindow window({"hold"});
  ASSERT_EQ(window.line(), "bereit");
  // The other window reads an older state than this write, so the log can
  // be neither emptied nor ignored.
  create("Lampe");
  ASSERT_TRUE(with_db([](sqlite::Connection& c) { return c.set_busy_timeout(20); }).ok());
  auto refused = with_db([](sqlite::Connection& c) { return safety_backup(c, "pre-import"); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Sicherheitskopie konnte nicht geschrieben werden: database is locked");
  EXPECT_TRUE(fs::is_empty(backup_folder()));
  EXPECT_EQ(count("SELECT count(*) FROM articles"), 2);

  ASSERT_EQ(window.finish(), 0);
  auto copy = with_db([](sqlite::Connection& c) { return safety_backup(c, "pre-import"); });
  ASSERT_TRUE(copy.ok()) << copy.error();
  EXPECT_EQ(ask_copy(*copy, "SELECT count(*) FROM articles"), "2");
}

}  // namespace
}  // namespace quorvel::testing
