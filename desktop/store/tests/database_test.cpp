// The data folder, opening and migrating the database, safety copies, the
// transaction wrapper and the history and list reads, on real SQLite files.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "desktop/store/inbox.hpp"
#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

class DatabaseTest : public StoreTest {
 protected:
  // A database file as an older (or newer) program left it, written without
  // the store's own opening.
  void write_existing_database(const std::string& sql) {
    // The data folder is made first because SQLite does not create missing folders; opening a file
    // in a folder that does not exist fails with "unable to open database file".
    ASSERT_TRUE(data_dir().ok());
    auto conn = sqlite::Connection::open(database_file().string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(conn.ok()) << conn.error();
    // exec runs the whole script and stops at the first failing statement. With an empty script,
    // the file is left with no schema and user_version 0.
    auto st = conn->exec(sql);
    ASSERT_TRUE(st.ok()) << st.error();
  }

  // Every entry of the copies' folder, unsorted. The error_code overload turns a missing folder
  // into an empty list instead of an exception, which is how a first start shows that no copy was
  // taken.
  std::vector<fs::path> safety_copies() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(backup_folder(), ec)) out.push_back(entry.path());
    return out;
  }

  // Reads one integer from any database file, e.g. a safety copy.
  static std::int64_t query_file(const fs::path& file, const std::string& sql) {
    // Read-only, so looking at a copy or at the main file never changes it. EXPECT is used instead
    // of ASSERT because gtest allows ASSERT only in functions that return void.
    auto conn = sqlite::Connection::open(file.string(), SQLITE_OPEN_READONLY);
    EXPECT_TRUE(conn.ok());
    auto stmt = conn->prepare(sql);
    EXPECT_TRUE(stmt.ok()) << stmt.error();
    // The query must yield a row; only the first column of that first row is returned.
    EXPECT_TRUE(stmt->step().value());
    return stmt->column_int64(0).value();
  }
};

// Four tables without expenses and tasks, plus one article, one history entry of that article and
// one kv row, which every migration case checks survive. The script sets no user_version, so on
// its own it leaves version 0.
constexpr const char* kVersion1Tables =
    "CREATE TABLE articles(id TEXT PRIMARY KEY, data TEXT NOT NULL, status TEXT NOT NULL, created_at TEXT NOT "
    "NULL, updated_at TEXT NOT NULL, example INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE sales(id TEXT PRIMARY KEY, article_id TEXT NOT NULL REFERENCES articles(id) ON DELETE CASCADE, "
    "data TEXT NOT NULL, status TEXT NOT NULL, created_at TEXT NOT NULL);"
    "CREATE TABLE history(id TEXT PRIMARY KEY, article_id TEXT NOT NULL REFERENCES articles(id) ON DELETE "
    "CASCADE, kind TEXT NOT NULL, detail TEXT NOT NULL, occurred_at TEXT NOT NULL);"
    "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "INSERT INTO articles VALUES('a1','{}','Online','2025-01-01T00:00:00+00:00','2025-01-01T00:00:00+00:00',0);"
    "INSERT INTO history VALUES('h1','a1','Erfasst','Alt','2025-01-01T00:00:00+00:00');"
    "INSERT INTO kv VALUES('settings','{}');";

// Nothing exists under the root yet, so there is nothing to protect and no copy is expected. The
// store ends at version 2, with both tables added by migration and four named indexes.
TEST_F(DatabaseTest, FirstStartCreatesTheFoldersAndTheSchemaWithoutASafetyCopy) {
  ASSERT_FALSE(fs::exists(root_ / "Kontavista"));
  state();
  EXPECT_TRUE(fs::is_regular_file(database_file()));
  EXPECT_TRUE(safety_copies().empty());
  EXPECT_EQ(count("PRAGMA user_version"), 2);
  // The journal mode is stored in the file, while foreign_keys holds only for the connection that
  // switched it on. So these two checks show what the store's own opening did.
  EXPECT_EQ(text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                  "('articles','sales','history','kv','expenses','tasks')"),
            6);
  EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN "
                  "('idx_articles_status','idx_sales_article','idx_expenses_incurred_at','idx_tasks_due_at')"),
            4);
}

// Versions 0 and below are treated like version 1: a copy is taken, then the book is migrated to
// 2. Version 2 is opened as it is. Version 3 is refused and left untouched, with no copy.
TEST_F(DatabaseTest, MigratesAnExistingDatabaseByItsVersion) {
  struct Case {
    const char* name;
    std::string setup;
    bool takes_copy;
    const char* error;  // nullptr: the open succeeds
    std::int64_t version_after;
  };
  const std::vector<Case> cases = {
      {"version 0 with tables", std::string(kVersion1Tables), true, nullptr, 2},
      {"negative version", std::string(kVersion1Tables) + "PRAGMA user_version=-4;", true, nullptr, 2},
      {"version 1", std::string(kVersion1Tables) + "PRAGMA user_version=1;", true, nullptr, 2},
      {"version 2", std::string(kVersion1Tables) +
                        "CREATE TABLE expenses(id TEXT PRIMARY KEY, data TEXT NOT NULL, incurred_at TEXT NOT NULL, "
                        "created_at TEXT NOT NULL);"
                        "CREATE TABLE tasks(id TEXT PRIMARY KEY, data TEXT NOT NULL, completed_at TEXT NOT NULL, "
                        "due_at TEXT NOT NULL, created_at TEXT NOT NULL);"
                        "PRAGMA user_version=2;",
       false, nullptr, 2},
      {"version 3", std::string(kVersion1Tables) + "PRAGMA user_version=3;", false,
       "Die Datenbank stammt aus einer neueren App-Version.", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh fixture, so files and copies from the previous case are not
    // counted.
    TearDown();
    SetUp();
    write_existing_database(c.setup);

    auto conn = open_database();
    if (c.error) {
      ASSERT_FALSE(conn.ok());
      EXPECT_EQ(conn.error(), c.error);
    } else {
      ASSERT_TRUE(conn.ok()) << conn.error();
    }
    auto copies = safety_copies();
    // A migrating open takes exactly one copy; an open without migration takes none.
    ASSERT_EQ(copies.size(), c.takes_copy ? 1u : 0u);
    if (c.takes_copy) {
      // The name is the prefix, eight date digits, six time digits, the reason "pre-migration",
      // and 36 characters of hex digits and dashes, ending in .db.
      EXPECT_TRUE(std::regex_match(copies[0].filename().string(),
                                   std::regex("kontavista-[0-9]{8}-[0-9]{6}-pre-migration-[0-9a-f-]{36}\\.db")));
      // The copy is the database as it was before the migration.
      EXPECT_EQ(query_file(copies[0], "SELECT count(*) FROM articles"), 1);
      // The copy has the article but no expenses table, so it was written before any migration
      // step ran.
      EXPECT_EQ(query_file(copies[0], "SELECT count(*) FROM sqlite_master WHERE name='expenses'"), 0);
    }
    // In the refused version-3 case, conn already holds an error and this assignment changes
    // nothing.
    conn = ErrorText{};  // close before looking at the file
    EXPECT_EQ(query_file(database_file(), "PRAGMA user_version"), c.version_after);
    EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM articles WHERE id='a1' AND data='{}'"), 1);
    EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM history WHERE id='h1'"), 1);
    EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM kv"), 1);
    // The tasks table exists wherever the migration ran or the book already had it. The refused
    // version-3 book never gets it.
    EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM sqlite_master WHERE name='tasks'"),
              c.version_after == 3 ? 0 : 1);
  }
}

TEST_F(DatabaseTest, AFailedSafetyCopyStopsTheOpenBeforeAnyMigration) {
  write_existing_database(std::string(kVersion1Tables) + "PRAGMA user_version=1;");
  // A file where the copies' folder belongs cannot become a folder.
  { std::ofstream(backup_folder()) << "kein Ordner"; }
  // The copies' folder cannot be created, so the safety copy fails and the open reports an error.
  auto conn = open_database();
  ASSERT_FALSE(conn.ok());
  EXPECT_FALSE(conn.error().empty());
  // Still at version 1 with no expenses table: not even the first migration step ran after the
  // failed copy.
  EXPECT_EQ(query_file(database_file(), "PRAGMA user_version"), 1);
  EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM sqlite_master WHERE name='expenses'"), 0);
}

TEST_F(DatabaseTest, AFailingSecondBatchKeepsTheCommittedFirstOneAndIsRetriedNextStart) {
  // An old expenses table without the column the index needs makes batch 2 fail.
  write_existing_database(std::string(kVersion1Tables) + "CREATE TABLE expenses(id TEXT PRIMARY KEY);");
  // The start is version 0. Batch 1 commits and sets version 1; batch 2 then meets the old
  // expenses table.
  auto conn = open_database();
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error(), "no such column: incurred_at");
  EXPECT_EQ(safety_copies().size(), 1u);
  // Version 1 shows batch 1 stayed committed on its own. The missing tasks table shows batch 2
  // left nothing behind.
  EXPECT_EQ(query_file(database_file(), "PRAGMA user_version"), 1);
  EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM sqlite_master WHERE name='tasks'"), 0);

  // With the old table gone, the next start can create expenses with all its columns.
  write_existing_database("DROP TABLE expenses");
  conn = open_database();
  ASSERT_TRUE(conn.ok()) << conn.error();
  // The retry is again a migration from below version 2, so it takes a second copy beside the
  // first.
  EXPECT_EQ(safety_copies().size(), 2u);
  conn = ErrorText{};
  EXPECT_EQ(query_file(database_file(), "PRAGMA user_version"), 2);
}

// The set-up of a book waits for another copy's write like any write does,
// also where SQLite itself would not wait: a book that is not in WAL mode yet
// (another copy is setting it up, or a first start ended before the switch)
// cannot be switched while another connection writes, and SQLite answers
// that at once with "database is locked" instead of waiting.
TEST_F(DatabaseTest, OpeningWaitsForAWriteOfAnotherConnectionOnABookNotYetInWalMode) {
  // A version-2 book written by a plain connection, so it is still in SQLite's default rollback
  // journal, not WAL.
  const std::string version2 = std::string(kVersion1Tables) +
                               "CREATE TABLE expenses(id TEXT PRIMARY KEY, data TEXT NOT NULL, incurred_at TEXT "
                               "NOT NULL, created_at TEXT NOT NULL);"
                               "CREATE TABLE tasks(id TEXT PRIMARY KEY, data TEXT NOT NULL, completed_at TEXT NOT "
                               "NULL, due_at TEXT NOT NULL, created_at TEXT NOT NULL);"
                               "PRAGMA user_version=2;";
  struct Case {
    const char* name;
    std::string before;  // the book before the other connection's write
    std::string write;   // what the other connection writes meanwhile
  };
  const std::vector<Case> cases = {
      {"a book at the current version in the old journal mode", version2,
       "INSERT INTO kv VALUES('andere','1')"},
      {"a new book that the other connection sets up", "", version2 + "INSERT INTO kv VALUES('andere','1')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    write_existing_database(c.before);
    // A second connection to the same file plays the other running copy of the program.
    auto other = sqlite::Connection::open(database_file().string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(other.ok()) << other.error();
    // BEGIN IMMEDIATE takes the write lock at once, so open_database meets a lock that is already
    // held, not one that comes later.
    ASSERT_TRUE(other->exec("BEGIN IMMEDIATE").ok());
    ASSERT_TRUE(other->exec(c.write).ok());
    // The other copy commits only after 300 ms. open_database succeeds only if it keeps waiting at
    // least that long, rather than failing on the first "database is locked".
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_TRUE(other->exec("COMMIT").ok());
    });
    auto conn = open_database();
    // join comes before the assertions. A failed ASSERT would otherwise destroy a joinable
    // std::thread, and the lambda's reference to other would outlive the checks.
    writer.join();
    ASSERT_TRUE(conn.ok()) << conn.error();
    // In both cases the book is at version 2 by the time the lock is released, so there is nothing
    // to migrate and no copy.
    EXPECT_TRUE(safety_copies().empty());
    conn = ErrorText{};
    other = ErrorText{};
    EXPECT_EQ(query_file(database_file(), "PRAGMA user_version"), 2);
    // The other connection's row survives, so the waiting open did not overwrite or roll back that
    // write.
    EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM kv WHERE key='andere'"), 1);
    EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode='wal'"), 1);
  }
}

TEST_F(DatabaseTest, ASafetyCopyTakenRightAfterAWriteHoldsThatWrite) {
  // create writes the article and its one history entry just before the copy.
  Article article = create("Kamera");
  auto first = with_db([](sqlite::Connection& c) { return safety_backup(c, "pre-import"); });
  auto second = with_db([](sqlite::Connection& c) { return safety_backup(c, "pre-import"); });
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  // Two copies with the same reason, taken within the same second, still get different names
  // through their 36-character tail.
  EXPECT_NE(*first, *second);
  EXPECT_EQ(safety_copies().size(), 2u);
  EXPECT_TRUE(std::regex_match(first->filename().string(),
                               std::regex("kontavista-[0-9]{8}-[0-9]{6}-pre-import-[0-9a-f-]{36}\\.db")));
  EXPECT_EQ(query_file(*first, "SELECT count(*) FROM articles WHERE id='" + article.id + "'"), 1);
  EXPECT_EQ(query_file(*first, "SELECT count(*) FROM history WHERE article_id='" + article.id + "'"), 1);
}

// Every entry of a folder, so that a stray temporary file shows too.
std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The whole file as raw bytes, with no newline translation.
std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Write steps that fail the way a full disk or a failing device does. The
// counter lets a write succeed partly before the disk is full.
int g_writes = 0;
// The first call writes only half the requested bytes and reports that short count. Every later
// call fails with ENOSPC, so a writer that continues after a short write meets the full disk on
// its next call.
ssize_t write_half_then_full(int fd, const void* bytes, std::size_t size) {
  if (g_writes++ == 0) return ::write(fd, bytes, size / 2);
  errno = ENOSPC;
  return -1;
}
// Fails on the very first call, before any byte is written.
ssize_t write_nothing(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
// The data reaches the file, but flushing it to the device fails with EIO.
int fsync_fails(int) {
  errno = EIO;
  return -1;
}
// Everything is written and flushed, and only moving the finished file into place fails.
int rename_fails(const char*, const char*) {
  errno = EIO;
  return -1;
}

// The reasons expected below are the C library's error texts for ENOSPC and EIO. The copy's
// message puts them after a fixed prefix.
TEST_F(DatabaseTest, ASafetyCopyThatCannotBeWrittenLeavesNoFileAndSaysWhy) {
  create("Kamera");
  struct Case {
    const char* name;
    FileSteps steps;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"disk full at once", {write_nothing, ::fsync, ::rename}, "No space left on device"},
      {"disk full half way", {write_half_then_full, ::fsync, ::rename}, "No space left on device"},
      {"flush to the disk fails", {::write, fsync_fails, ::rename}, "Input/output error"},
      {"rename fails", {::write, ::fsync, rename_fails}, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is reset so that, in the half-way case, the first write of this copy is the one
    // that succeeds partly.
    g_writes = 0;
    auto copy = with_db([&](sqlite::Connection& conn) { return safety_backup(conn, "pre-import", c.steps); });
    ASSERT_FALSE(copy.ok());
    EXPECT_EQ(copy.error(), std::string("Sicherheitskopie konnte nicht geschrieben werden: ") + c.reason);
    // An empty folder means neither a partial copy nor a leftover temporary file remains.
    // Comparing with an empty vector prints any stray name on failure.
    EXPECT_EQ(entries_of(backup_folder()), std::vector<std::string>{});
  }
  // The connection is left as it was: no transaction open, the next copy works.
  EXPECT_EQ(count("SELECT count(*) FROM articles"), 1);
  // With the default steps on the same connection, a copy now succeeds and is the only file in the
  // folder.
  auto copy = with_db([](sqlite::Connection& conn) { return safety_backup(conn, "pre-import"); });
  ASSERT_TRUE(copy.ok()) << copy.error();
  EXPECT_EQ(safety_copies().size(), 1u);
}

TEST_F(DatabaseTest, AFullDiskStopsTheMigrationWithoutLeavingAPartialCopy) {
  write_existing_database(std::string(kVersion1Tables) + "PRAGMA user_version=1;");
  const std::uintmax_t limit = 8192;
  // The book must be larger than the limit, so the copy cannot fit under it.
  ASSERT_GT(fs::file_size(database_file()), limit);
  Result<sqlite::Connection> conn = fail("");
  {
    // FileSizeLimit holds only for this scope. "File too large" is the error text for a write past
    // such a limit, and the limit is lifted before the files are read below.
    FileSizeLimit full(limit);
    conn = open_database();
  }
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error(), "Sicherheitskopie konnte nicht geschrieben werden: File too large");
  EXPECT_EQ(entries_of(backup_folder()), std::vector<std::string>{});
  // Still at version 1 with no expenses table: the failed copy stopped the open before batch 1.
  EXPECT_EQ(query_file(database_file(), "PRAGMA user_version"), 1);
  EXPECT_EQ(query_file(database_file(), "SELECT count(*) FROM sqlite_master WHERE name='expenses'"), 0);
}

TEST_F(DatabaseTest, ACopyTakenWhileTheLogHoldsWritesIsTheCheckpointedFileByteForByte) {
  // Fifty writes go through the store, whose WAL mode keeps them in the log until a checkpoint.
  for (int i = 0; i < 50; ++i) create("Artikel " + std::to_string(i));
  fs::path log = database_file().string() + "-wal";
  ASSERT_GT(fs::file_size(log), 0u) << "the writes must still sit in the log";
  auto copy = with_db([](sqlite::Connection& conn) { return safety_backup(conn, "pre-import"); });
  ASSERT_TRUE(copy.ok()) << copy.error();
  // Closing the last connection checkpoints whatever is left and removes the
  // log; the main file is then the checkpointed database.
  state_.reset();
  // A missing log proves the checkpoint ran, so the main file now holds all fifty articles.
  ASSERT_FALSE(fs::exists(log));
  std::string copied = bytes_of(*copy);
  std::string checkpointed = bytes_of(database_file());
  EXPECT_EQ(copied.size(), checkpointed.size());
  // == is used instead of EXPECT_EQ so that a mismatch does not print two whole binary files.
  EXPECT_TRUE(copied == checkpointed);

  auto opened = sqlite::Connection::open(copy->string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(opened.ok());
  auto check = opened->prepare("PRAGMA integrity_check");
  ASSERT_TRUE(check.ok());
  // integrity_check answers a single row "ok" when the copy is a sound database on its own.
  ASSERT_TRUE(check->step().value());
  EXPECT_EQ(check->column_text(0).value(), "ok");
  EXPECT_EQ(query_file(*copy, "SELECT count(*) FROM articles"), 50);
}

TEST_F(DatabaseTest, TheBooksFoldersAndFilesAreCreatedPrivateWhateverTheUmask) {
  // 0277 takes even the owner's own bits from what mkdir and open ask for.
  for (mode_t mask : {mode_t{022}, mode_t{000}, mode_t{0277}}) {
    // The octal masks tried are 022, 000 and 0277. 0277 clears the owner's write and execute bits,
    // so folders and files come out private only if the store sets their modes itself.
    SCOPED_TRACE(mask);
    TearDown();
    SetUp();
    // Umask sets the process's mask for this iteration only.
    Umask umask(mask);
    create("Kamera");
    auto copy = with_db([](sqlite::Connection& conn) { return safety_backup(conn, "pre-import"); });
    ASSERT_TRUE(copy.ok()) << copy.error();
    // list_drafts is run so that the inbox folder is among the paths whose modes are checked.
    ASSERT_TRUE(list_drafts().ok());
    const fs::path db = database_file();
    for (const fs::path& folder :
         {root_ / "Kontavista", data_folder(), backup_folder(), data_folder() / "inbox"}) {
      EXPECT_EQ(mode_of(folder), 0700u) << folder;
    }
    // The two companion files, -wal and -shm, are checked like the database and the copy.
    for (const fs::path& file : {db, fs::path(db.string() + "-wal"), fs::path(db.string() + "-shm"), *copy}) {
      EXPECT_EQ(mode_of(file), 0600u) << file;
    }
  }
}

TEST_F(DatabaseTest, FoldersAndFilesThatExistKeepTheModesTheUserGaveThem) {
  Umask umask(022);
  const fs::path inbox = data_folder() / "inbox";
  fs::create_directories(inbox);
  fs::create_directories(backup_folder());
  // Starting at version 0 makes the open below migrate, so a new copy is created next to the
  // existing paths.
  write_existing_database(kVersion1Tables);  // user_version 0: migrated after a copy
  const std::vector<std::pair<fs::path, mode_t>> given = {
      {root_ / "Kontavista", 0755}, {data_folder(), 0750}, {backup_folder(), 0770},
      {inbox, 0711},                {database_file(), 0640},
  };
  // Each existing path gets a mode differing from 0700 and 0600, so the test can tell when the
  // store overwrote it.
  for (const auto& [path, mode] : given) ASSERT_EQ(::chmod(path.c_str(), mode), 0);

  state();
  create("Kamera");
  ASSERT_TRUE(list_drafts().ok());
  for (const auto& [path, mode] : given) EXPECT_EQ(mode_of(path), mode) << path;
  // SQLite gives its companion files the database file's own mode.
  EXPECT_EQ(mode_of(database_file().string() + "-wal"), 0640u);
  // The copy is a new file, private like every new one.
  auto copies = safety_copies();
  ASSERT_EQ(copies.size(), 1u);
  // The copy did not exist before, so it is created at 0600 even though its folder is 0770.
  EXPECT_EQ(mode_of(copies[0]), 0600u);
}

TEST_F(DatabaseTest, DataPathNamesTheDatabaseFileAndRecreatesTheFolder) {
  // data_path gives the database file's path and creates its folder, but not the file.
  auto path = data_path();
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, database_file().string());
  EXPECT_TRUE(fs::is_directory(data_folder()));
  // After the folder is removed, a second call creates it again. The database file still does not
  // exist.
  fs::remove_all(data_folder());
  ASSERT_TRUE(data_path().ok());
  EXPECT_TRUE(fs::is_directory(data_folder()));
  EXPECT_FALSE(fs::exists(database_file()));
}

TEST_F(DatabaseTest, WithoutAnyRootFolderTheStoreCannotStart) {
  std::vector<std::pair<const char*, std::string>> saved;
  for (const char* name : {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME"}) {
    const char* v = std::getenv(name);
    if (v) saved.emplace_back(name, v);
    // All three variables are cleared, so no root folder can be found by any of them.
    unsetenv(name);
  }
  auto path = data_path();
  auto conn = open_database();
  // The environment is restored before any ASSERT, because a failing ASSERT returns at once and
  // would leave it empty for later tests.
  for (const auto& [name, value] : saved) setenv(name, value.c_str(), 1);
  ASSERT_FALSE(path.ok());
  // Both calls report the same error text, which names LOCALAPPDATA even though all three
  // variables were cleared.
  EXPECT_EQ(path.error(), "LOCALAPPDATA fehlt");
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error(), "LOCALAPPDATA fehlt");
}

TEST_F(DatabaseTest, DeletingAnArticleDeletesItsSalesAndHistory) {
  Article article = create();
  ASSERT_TRUE(record_sale(state(), sale_input(article.id)).ok());
  // A raw delete with no store logic: only ON DELETE CASCADE, active because this connection has
  // foreign keys on, removes the sale and the history entry.
  exec("DELETE FROM articles WHERE id='" + article.id + "'");
  EXPECT_EQ(count("SELECT count(*) FROM sales"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM history"), 0);
}

TEST_F(DatabaseTest, AHistoryEntryForAnUnknownArticleIsRefusedAndNotWritten) {
  // An empty history is an empty list, not an error.
  auto empty = with_db([](sqlite::Connection& c) { return list_history(c); });
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  auto st = with_db([](sqlite::Connection& c) { return insert_history(c, "nope", "Erfasst", "x"); });
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "FOREIGN KEY constraint failed");
  // The refused insert leaves no history row behind.
  EXPECT_EQ(count("SELECT count(*) FROM history"), 0);
}

TEST_F(DatabaseTest, OneUndecodableArticleFailsTheWholeList) {
  create("Erste");
  // The row's data holds only an id, so decoding it fails on a missing field.
  exec("INSERT INTO articles(id,data,status,created_at,updated_at) VALUES('bad','{\"id\":\"bad\"}','Online','x','x')");
  auto list = with_db([](sqlite::Connection& c) { return list_articles(c); });
  ASSERT_FALSE(list.ok());
  // The whole list fails, with no partial list containing only the good article.
  EXPECT_NE(list.error().find("missing field"), std::string::npos) << list.error();
}

TEST_F(DatabaseTest, AFailedCommitIsRolledBackAndReported) {
  auto result = with_db([](sqlite::Connection& c) {
    return with_transaction(c, [&]() -> Status {
      // Checked only at COMMIT, so the commit itself fails.
      QV_CHECK(c.exec("PRAGMA defer_foreign_keys=ON"));
      // This insert succeeds for now; the missing article makes the COMMIT fail afterwards.
      return c.exec("INSERT INTO history VALUES('h','no-article','Erfasst','x','t')");
    });
  });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "FOREIGN KEY constraint failed");
  // After the failed COMMIT, with_transaction has rolled back, so the connection is not left
  // inside a transaction.
  EXPECT_FALSE(with_db([](sqlite::Connection& c) { return c.in_transaction(); }));
  EXPECT_EQ(count("SELECT count(*) FROM history"), 0);
}

TEST_F(DatabaseTest, ListsOrderTimeTextsOfDifferentFractionLengthsInTimeOrder) {
  // Three instants within one second, written with 0, 3 and 9 fraction digits.
  const std::vector<std::string> stamps = {"2025-03-01T10:00:00+00:00", "2025-03-01T10:00:00.500+00:00",
                                           "2025-03-01T10:00:00.000000100+00:00"};
  std::vector<std::string> ids;
  for (const auto& stamp : stamps) {
    Article a = create("Artikel " + stamp);
    ids.push_back(a.id);
    // create wrote one history entry for the article; its time is replaced with the chosen stamp.
    exec("UPDATE history SET occurred_at='" + stamp + "' WHERE article_id='" + a.id + "'");
    a.updatedAt = stamp;
    // The data JSON is rewritten too, so the decoded article agrees with its updated_at column.
    exec("UPDATE articles SET updated_at='" + stamp + "', data='" + serialize_article(a) + "' WHERE id='" + a.id +
         "'");
  }
  auto articles = with_db([](sqlite::Connection& c) { return list_articles(c); });
  auto history = with_db([](sqlite::Connection& c) { return list_history(c); });
  ASSERT_TRUE(articles.ok() && history.ok());
  // Newest first: .5 s, then 100 ns, then the whole second.
  const std::vector<std::string> expected = {ids[1], ids[2], ids[0]};
  std::vector<std::string> article_order, history_order;
  for (const auto& a : *articles) article_order.push_back(a.id);
  for (const auto& h : *history) history_order.push_back(h.articleId);
  EXPECT_EQ(article_order, expected);
  EXPECT_EQ(history_order, expected);
}

}  // namespace
}  // namespace quorvel::testing

namespace quorvel::testing {
namespace {

TEST(SqliteLayer, ExecStopsAtTheFirstFailingStatementWithItsMessage) {
  // An in-memory database gives every SqliteLayer test a fresh, empty store with no file.
  auto conn = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn.ok());
  Status st = conn->exec("CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO nope VALUES(2); "
                         "INSERT INTO t VALUES(3);");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "no such table: nope");
  auto stmt = conn->prepare("SELECT count(*) FROM t");
  ASSERT_TRUE(stmt.ok() && stmt->step().value());
  // The table and the first insert stayed, and the insert after the failing one never ran, so one
  // row remains.
  EXPECT_EQ(stmt->column_int64(0).value(), 1);
}

TEST(SqliteLayer, ParametersCarryTextVerbatimAndColumnsMustBeUtf8Text) {
  auto conn = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(conn->exec("CREATE TABLE t(id INTEGER, v)").ok());
  // Text that would end a quoted literal and add a statement if pasted into SQL. Bound as a
  // parameter, it must be stored unchanged.
  const std::string hostile = "x'); DROP TABLE t; --";
  struct Row {
    std::int64_t id;
    const char* sql;
    bool readable;
  };
  // Only row 1 stores text. Rows 2 to 4 store an integer, a NULL and text that is not valid UTF-8,
  // and column_text must refuse all three.
  const std::vector<Row> rows = {{1, "INSERT INTO t VALUES(?1, ?2)", true},
                                 {2, "INSERT INTO t VALUES(?1, 42)", false},
                                 {3, "INSERT INTO t VALUES(?1, NULL)", false},
                                 {4, "INSERT INTO t VALUES(?1, CAST(x'ff' AS TEXT))", false}};
  for (const auto& r : rows) {
    auto insert = conn->prepare(r.sql);
    ASSERT_TRUE(insert.ok()) << insert.error();
    ASSERT_TRUE(insert->bind_int64(1, r.id).ok());
    // Only row 1's statement has a second parameter to bind.
    if (r.id == 1) {
      ASSERT_TRUE(insert->bind_text(2, hostile).ok());
    }
    ASSERT_TRUE(insert->run().ok());
  }
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    auto select = conn->prepare("SELECT v FROM t WHERE id=?1");
    ASSERT_TRUE(select.ok() && select->bind_int64(1, r.id).ok() && select->step().value());
    auto v = select->column_text(0);
    // Reading fails exactly for the rows that do not hold valid UTF-8 text.
    EXPECT_EQ(v.ok(), r.readable);
    if (r.readable) {
      EXPECT_EQ(*v, hostile);
    }
  }
}

// SQLite's own open message is passed on unchanged, both for a folder that does not exist and for
// a path that is not valid UTF-8.
TEST(SqliteLayer, AFileThatCannotBeOpenedAnswersTheDatabaseMessage) {
  auto conn = sqlite::Connection::open("/nonexistent-folder/x.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error(), "unable to open database file");
  auto broken = sqlite::Connection::open("/tmp/\xFF.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error(), "unable to open database file");
}

}  // namespace
}  // namespace quorvel::testing
