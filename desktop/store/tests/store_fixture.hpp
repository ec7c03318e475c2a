// Shared test fixture: every test gets a fresh temporary data folder (through
// LOCALAPPDATA) and a real SQLite database opened the way the program opens
// it, plus small helpers to build valid inputs and look into the tables.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ids.hpp"
#include "common/tests/child_process.hpp"
#include "desktop/store/store.hpp"

namespace quorvel::testing {

namespace fs = std::filesystem;

// The umask while it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// The permission bits of a file or folder (not following a last link).
inline mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class StoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorvel-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("LOCALAPPDATA", root_.c_str(), 1);
  }

  void TearDown() override {
    state_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path data_folder() const { return root_ / "Kontavista" / "data"; }
  fs::path database_file() const { return data_folder() / "kontavista.db"; }
  fs::path backup_folder() const { return data_folder() / "safety-backups"; }

  // Opens the store as the program does at start.
  AppState& state() {
    if (!state_) {
      auto conn = open_database();
      if (!conn) ADD_FAILURE() << conn.error();
      state_ = std::make_unique<AppState>(std::move(conn).value());
    }
    return *state_;
  }

  // Runs `fn` with the connection under the database lock.
  template <class F>
  auto with_db(F fn) {
    auto guard = lock_db(state());
    EXPECT_TRUE(guard.ok());
    return fn(**guard);
  }

  void exec(const std::string& sql) {
    with_db([&](sqlite::Connection& c) {
      auto st = c.exec(sql);
      EXPECT_TRUE(st.ok()) << st.error();
      return 0;
    });
  }

  std::int64_t count(const std::string& sql) {
    return with_db([&](sqlite::Connection& c) -> std::int64_t {
      auto stmt = c.prepare(sql);
      EXPECT_TRUE(stmt.ok()) << stmt.error();
      auto row = stmt->step();
      EXPECT_TRUE(row.ok() && *row);
      return stmt->column_int64(0).value();
    });
  }

  std::string text(const std::string& sql) {
    return with_db([&](sqlite::Connection& c) -> std::string {
      auto stmt = c.prepare(sql);
      EXPECT_TRUE(stmt.ok()) << stmt.error();
      auto row = stmt->step();
      EXPECT_TRUE(row.ok() && *row);
      return stmt->column_text(0).value();
    });
  }

  // A trigger that refuses every new history entry, to make an operation fail
  // after its first writes.
  void refuse_history_entries() {
    exec("CREATE TRIGGER refuse_history BEFORE INSERT ON history "
         "BEGIN SELECT RAISE(ABORT, 'history refused'); END");
  }

  std::vector<HistoryEvent> history_of(const std::string& article_id) {
    auto all = with_db([](sqlite::Connection& c) { return list_history(c); });
    EXPECT_TRUE(all.ok()) << all.error();
    std::vector<HistoryEvent> out;
    for (auto& e : all.value()) {
      if (e.articleId == article_id) out.push_back(e);
    }
    return out;
  }

  Article stored_article(const std::string& id) {
    auto a = with_db([&](sqlite::Connection& c) { return get_article(c, id); });
    EXPECT_TRUE(a.ok()) << a.error();
    return a.ok() ? a.value() : Article{};
  }

  static ArticleInput article_input(std::string name = "Lederjacke", std::string status = "Online") {
    ArticleInput in;
    in.name = std::move(name);
    in.category = "Kleidung";
    in.platform = "Vinted";
    in.status = std::move(status);
    in.askingPriceCents = 4500;
    in.purchasePriceCents = 1200;
    return in;
  }

  static SaleInput sale_input(std::string article_id, std::int64_t price = 4000) {
    SaleInput in;
    in.articleId = std::move(article_id);
    in.soldAt = "2025-03-01";
    in.salePriceCents = price;
    in.note = "Abholung";
    return in;
  }

  Article create(std::string name = "Lederjacke", std::string status = "Online") {
    auto a = create_article(state(), article_input(std::move(name), std::move(status)));
    EXPECT_TRUE(a.ok()) << a.error();
    return a.ok() ? a.value() : Article{};
  }

  fs::path root_;
  std::unique_ptr<AppState> state_;
};

}  // namespace quorvel::testing
