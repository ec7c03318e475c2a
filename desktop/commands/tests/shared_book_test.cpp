// Two copies of the program on one book at the same time: real
// kontavista-invoke processes on one data folder, as two windows (or a window
// and a script) are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/json_value.hpp"
#include "desktop/commands/tests/answers.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::Driver;
using testing::TempFolder;
using testing::answered_id;
using testing::answered_text;
using testing::call;
using testing::create_call;

// The ids of all articles in a database file, opened read-only on its own.
std::set<std::string> article_ids_in(const fs::path& file) {
  std::set<std::string> ids;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << file << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return ids;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id FROM articles", -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << file << ": " << sqlite3_errmsg(db);
  } else {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE) ADD_FAILURE() << file << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ids;
}

class SharedBook : public ::testing::Test {
 protected:
  TempFolder root_;
  fs::path data() const { return root_.path() / "Kontavista" / "data"; }
};

// A restore copies the book as it is and replaces it in one write transaction:
// what the other process saved before is in the copy, what it saved after is
// in the restored book, and nothing falls between the two.
TEST_F(SharedBook, EveryArticleSavedWhileTheOtherProcessRestoresIsInASafetyCopyOrInTheBook) {
  const std::string backup = (root_.path() / "klein.json").string();
  Driver restorer(root_.path());
  ASSERT_FALSE(answered_id(restorer.call(create_call("Vorlage"))).empty());
  restorer.send(R"({"dialog":")" + backup + R"("})");
  ASSERT_EQ(restorer.call(call("export_file", R"({"kind":"json"})")), R"({"ok":")" + backup + R"("})");

  // Writers in processes of their own, each saving one article after the
  // other and noting every id that was answered as saved.
  struct Writer {
    explicit Writer(const fs::path& root) : driver(root) {}
    Driver driver;
    std::vector<std::string> saved;
    std::vector<std::string> refused;
  };
  std::vector<std::unique_ptr<Writer>> writers;
  for (int w = 0; w < 3; ++w) writers.push_back(std::make_unique<Writer>(root_.path()));
  std::atomic<bool> stop{false};
  std::vector<std::thread> writing;
  for (auto& writer : writers) {
    writing.emplace_back([&stop, &w = *writer] {
      for (int i = 0; !stop && i < 100000; ++i) {
        std::string answer = w.driver.call(create_call("Artikel " + std::to_string(i)));
        std::string id = answered_id(answer);
        if (id.empty()) w.refused.push_back(answer);
        else w.saved.push_back(id);
      }
    });
  }
  std::vector<fs::path> copies;
  // Enough rounds for a save to fall between a copy and its replacement,
  // were there room for one.
  for (int i = 0; i < 500; ++i) {
    restorer.send(R"({"dialog":")" + backup + R"("})");
    std::string preview = restorer.call(call("preview_import"));
    ASSERT_EQ(preview.rfind(R"({"ok":{"articles":1,)", 0), 0u) << preview;
    std::string copy = answered_text(restorer.call(call("confirm_import")));
    ASSERT_FALSE(copy.empty());
    copies.push_back(copy);
  }
  stop = true;
  for (std::thread& t : writing) t.join();

  std::set<std::string> kept = article_ids_in(data() / "kontavista.db");
  for (const fs::path& copy : copies) kept.merge(article_ids_in(copy));
  for (const auto& w : writers) {
    std::vector<std::string> lost;
    for (const std::string& id : w->saved) {
      if (!kept.contains(id)) lost.push_back(id);
    }
    EXPECT_GT(w->saved.size(), 0u);
    EXPECT_EQ(lost, std::vector<std::string>{}) << lost.size() << " of " << w->saved.size() << " saved articles lost";
    EXPECT_EQ(w->refused, std::vector<std::string>{});
  }
}

// Two processes told to import the same draft at the same moment: one stores
// it and removes the file, the other finds no draft and stores nothing.
TEST_F(SharedBook, ADraftImportedByTwoProcessesAtOnceBecomesOneArticle) {
  Driver first(root_.path());
  Driver second(root_.path());
  fs::create_directories(data() / "inbox");
  const int trials = 50;
  for (int i = 0; i < trials; ++i) {
    SCOPED_TRACE(i);
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    {
      std::ofstream(data() / "inbox" / (std::string(id) + ".json"), std::ios::binary)
          << R"({"id":")" << id << R"(","title":"Entwurf )" << i
          << R"(","priceCents":900,"link":"","platform":"Vinted","note":"","receivedAt":"2026-12-01T10:00:00+00:00"})";
    }
    const std::string line = call("save_draft", R"({"id":")" + std::string(id) + R"("})");
    first.send(line);
    second.send(line);
    std::multiset<std::string> answers;
    for (Driver* d : {&first, &second}) {
      std::string answer = d->read_line();
      answers.insert(answered_id(answer).empty() ? answer : "ok");
    }
    EXPECT_EQ(answers, (std::multiset<std::string>{"ok", R"({"err":"Entwurf nicht gefunden"})"}));
    EXPECT_FALSE(fs::exists(data() / "inbox" / (std::string(id) + ".json")));
  }
  auto loaded = json::parse_value(first.call(call("load_data")));
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->find("ok")->find("articles")->as_array().size(), static_cast<std::size_t>(trials));
  EXPECT_TRUE(loaded->find("ok")->find("drafts")->as_array().empty());
}

// A save waits for another window's write as long as the longest one the
// program makes, a restore of the largest backup, can take, and then goes
// through; here the other window holds its write for 12 seconds.
TEST_F(SharedBook, ASaveWaitsOutALongWriteOfAnotherWindowAndGoesThrough) {
  Driver window(root_.path());
  ASSERT_FALSE(answered_id(window.call(create_call("Vorher"))).empty());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2((data() / "kontavista.db").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO kv VALUES('andere Sitzung','1')", nullptr, nullptr,
                         nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(other);
  std::thread holder([other] {
    std::this_thread::sleep_for(std::chrono::seconds(12));
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  });
  const std::string answer = window.call(create_call("Wartet"));
  holder.join();
  sqlite3_close(other);
  EXPECT_FALSE(answered_id(answer).empty()) << answer;
  auto loaded = json::parse_value(window.call(call("load_data")));
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->find("ok")->find("articles")->as_array().size(), 2u);
}

// Starts kontavista-invoke on `root` with no commands, so that it opens the
// book and ends, once the parent closes the pipe `go`; its error output goes
// to `err`.
pid_t start_on_signal(const fs::path& root, const int (&go)[2], const fs::path& err) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::close(go[1]);
  ::setenv("LOCALAPPDATA", root.c_str(), 1);
  int in = ::open("/dev/null", O_RDONLY);
  int out = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 2) < 0) ::_exit(126);
  char ignored;
  (void)::read(go[0], &ignored, 1);
  ::execl(KONTAVISTA_INVOKE_PATH, KONTAVISTA_INVOKE_PATH, static_cast<char*>(nullptr));
  ::_exit(127);
}

// Two windows opened at the same moment on a first start: both copies open the
// data folder that neither finds, and the new book is set up once: no safety
// copy, since there was no book to keep. Many times over, as the two meet at
// a different step each time; in memory when the system has a memory file
// system, so that a few hundred starts take seconds.
TEST(NewBook, TwoCopiesStartedAtOnceOnANewDataFolderBothOpenIt) {
  const fs::path shm = "/dev/shm";
  const bool in_memory = fs::is_directory(shm) && ::access(shm.c_str(), W_OK) == 0;
  TempFolder base = in_memory ? TempFolder(shm) : TempFolder();
  const int trials = 300;
  std::vector<std::string> failed;
  int copies = 0;
  for (int i = 0; i < trials && failed.size() < 5; ++i) {
    const fs::path root = base.path() / std::to_string(i);
    fs::create_directories(root);
    int go[2];
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    pid_t pids[2];
    for (int k = 0; k < 2; ++k) pids[k] = start_on_signal(root, go, root / ("err" + std::to_string(k)));
    ::close(go[0]);
    ::close(go[1]);
    for (int k = 0; k < 2; ++k) {
      int status = 0;
      ASSERT_EQ(::waitpid(pids[k], &status, 0), pids[k]);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream err(root / ("err" + std::to_string(k)));
        std::string text;
        std::getline(err, text);
        failed.push_back("start " + std::to_string(i) + ": " + text);
      }
    }
    std::error_code ec;
    for (const auto& copy : fs::directory_iterator(root / "Kontavista" / "data" / "safety-backups", ec)) {
      (void)copy;
      ++copies;
    }
    fs::remove_all(root);
  }
  EXPECT_EQ(failed, std::vector<std::string>{});
  EXPECT_EQ(copies, 0);
}

}  // namespace
}  // namespace quorvel
