// Data folder, opening and migrating the database, the database lock and the
// safety copies; see database.hpp.
#include "desktop/store/database.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "common/app_data.hpp"
#include "common/clock.hpp"
#include "common/ids.hpp"
#include "common/private_files.hpp"
#include "common/text.hpp"

namespace quorvel {
namespace fs = std::filesystem;

namespace {

// The two steps of the schema, each run inside the set-up's write transaction
// (migrate), and the version moves with the tables it stands for. IF NOT
// EXISTS keeps a batch harmless on a database that already has some of its
// tables.
constexpr const char* kMigrationBatch1 =
    "CREATE TABLE IF NOT EXISTS articles(id TEXT PRIMARY KEY, data TEXT NOT NULL, status TEXT NOT NULL, "
    "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, example INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS idx_articles_status ON articles(status);"
    "CREATE TABLE IF NOT EXISTS sales(id TEXT PRIMARY KEY, article_id TEXT NOT NULL REFERENCES articles(id) "
    "ON DELETE CASCADE, data TEXT NOT NULL, status TEXT NOT NULL, created_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_sales_article ON sales(article_id);"
    "CREATE TABLE IF NOT EXISTS history(id TEXT PRIMARY KEY, article_id TEXT NOT NULL REFERENCES articles(id) "
    "ON DELETE CASCADE, kind TEXT NOT NULL, detail TEXT NOT NULL, occurred_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "PRAGMA user_version=1;";

constexpr const char* kMigrationBatch2 =
    "CREATE TABLE IF NOT EXISTS expenses(id TEXT PRIMARY KEY, data TEXT NOT NULL, incurred_at TEXT NOT NULL, "
    "created_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_expenses_incurred_at ON expenses(incurred_at);"
    "CREATE TABLE IF NOT EXISTS tasks(id TEXT PRIMARY KEY, data TEXT NOT NULL, completed_at TEXT NOT NULL, "
    "due_at TEXT NOT NULL, created_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_tasks_due_at ON tasks(due_at);"
    "PRAGMA user_version=2;";

Result<std::int64_t> read_user_version(sqlite::Connection& conn) {
  QV_TRY(auto stmt, conn.prepare("PRAGMA user_version"));
  QV_TRY(bool row, stmt.step());
  if (!row) return fail("PRAGMA user_version returned no row");
  return stmt.column_int64(0);
}

Result<fs::path> database_file() {
  QV_TRY(fs::path dir, data_dir());
  return dir / kDatabaseFileName;
}

// Creates the database file empty and 0600 when it does not exist yet, before
// SQLite opens it: SQLite would create it 0644 under the usual umask, and it
// gives its write-ahead log and shared-memory file the database file's own
// mode, so all three stay private. An existing file keeps its mode.
Status create_database_file(const fs::path& file) {
  int fd = create_private_file(file);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  if (errno == EEXIST) return {};
  return fail_errno(errno);
}

// How long a connection waits for a lock that another one holds: longer than
// the longest write another window makes, a restore of the largest backup the
// restore accepts, so that a save made meanwhile waits for it instead of
// being refused. Measured with restore_lock_bench (files of 99-100 MB, 8
// cores shared with other builds, a virtual disk), another connection's
// write waited at most 8.3-9.8 s beside the benchmark book (41,700 articles
// with their sales and history) and 4.3-7.6 s beside 170,600 articles alone,
// while the restore wrote a safety copy of 102-112 MB and a log of 107-116
// MB. A slow disk (30 MB/s) adds some 7 s for those writes, about 17 s in
// all, and a busier machine up to half as much again.
constexpr int kBusyTimeoutMs = 30'000;

// A write transaction that writes nothing, rolled back when this ends: while
// it lasts no other connection can commit, so the log cannot grow.
class WriteHold {
 public:
  explicit WriteHold(sqlite::Connection& conn) : conn_(conn) {}
  WriteHold(const WriteHold&) = delete;
  WriteHold& operator=(const WriteHold&) = delete;
  ~WriteHold() {
    if (began_) rollback_if_open(conn_);
  }

  // Waits for the write lock as long as the busy time-out allows; the
  // database layer's text when it is not had.
  Status begin() {
    QV_CHECK(conn_.exec("BEGIN IMMEDIATE"));
    began_ = true;
    return {};
  }

 private:
  sqlite::Connection& conn_;
  bool began_ = false;
};

// How long a safety copy keeps checkpointing while it holds the write lock
// before it gives up. A reader of another window holds the log's newer frames
// back until its read transaction ends, and a whole load_data or export of a
// large book is one read transaction (a quarter to half a second at 10,000
// articles, growing with the book), so this outlasts such a read with room to
// spare; writers of other windows wait meanwhile as for any write.
constexpr auto kCheckpointPatience = std::chrono::seconds(5);

// True once every frame of the log is in the main file. The caller holds the
// write lock on `conn`, so no frame can be added meanwhile; readers of another
// process that still use older frames keep them from being copied back, and
// are waited for a bounded while. The checkpoint runs on a second connection
// of its own, as no connection can checkpoint inside its own transaction.
Result<bool> log_is_in_main_file(sqlite::Connection& conn, const fs::path& source) {
  QV_TRY(auto mode_stmt, conn.prepare("PRAGMA journal_mode"));
  QV_TRY(bool has_mode, mode_stmt.step());
  if (!has_mode) return fail("PRAGMA journal_mode returned no row");
  QV_TRY(std::string mode, mode_stmt.column_text(0));
  if (mode != "wal") return true;  // the main file is all there is
  QV_TRY(auto checkpointer, sqlite::Connection::open(source.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX));
  QV_CHECK(checkpointer.set_busy_timeout(kBusyTimeoutMs));
  // A first read opens the log, without which the checkpoint would find none.
  QV_CHECK(checkpointer.exec("SELECT count(*) FROM sqlite_schema"));
  const auto give_up = std::chrono::steady_clock::now() + kCheckpointPatience;
  for (int attempt = 1;; ++attempt) {
    int frames = -1;
    int copied_back = -1;
    int rc = sqlite3_wal_checkpoint_v2(checkpointer.raw(), "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied_back);
    // Busy: another process is checkpointing just now.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) return fail(checkpointer.last_error());
    if (rc == SQLITE_OK && frames >= 0 && frames == copied_back) return true;
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempt, 25)));
  }
}

// The main database file as the connection itself has it open, read piece by
// piece. Reading through a descriptor of its own would not do: closing that
// descriptor drops every POSIX lock this process holds on the file, the
// connection's among them, and another process that closes the database
// afterwards would take itself for the last one and delete the log and the
// shared memory that this connection still uses.
class MainFileReader {
 public:
  static Result<MainFileReader> open(sqlite::Connection& conn) {
    sqlite3_file* file = nullptr;
    int rc = sqlite3_file_control(conn.raw(), "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK) return fail(sqlite3_errstr(rc));
    if (file == nullptr || file->pMethods == nullptr) return fail(sqlite3_errstr(SQLITE_CANTOPEN));
    sqlite3_int64 size = 0;
    rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK) return fail(sqlite3_errstr(rc));
    return MainFileReader(file, size);
  }

  // The next piece, empty at the end.
  Result<std::string_view> next() {
    if (offset_ >= size_) return std::string_view();
    int n = static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer_.size()), size_ - offset_));
    int rc = file_->pMethods->xRead(file_, buffer_.data(), n, offset_);
    if (rc != SQLITE_OK) return fail(sqlite3_errstr(rc));
    offset_ += n;
    return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
  }

 private:
  MainFileReader(sqlite3_file* file, sqlite3_int64 size) : file_(file), size_(size), buffer_(1 << 20) {}
  sqlite3_file* file_;
  sqlite3_int64 size_;
  sqlite3_int64 offset_ = 0;
  std::vector<char> buffer_;
};

// Brings the schema to the current version, or fails with the newer-version
// text and changes nothing. A book at the current version, the usual start,
// needs no lock. Otherwise the version is read again, the safety copy taken
// and the batches run under one write lock, taken first: two copies of the
// program started at once on a new book would otherwise both read version 0,
// and the second would copy and migrate the book that the first has just set
// up. The lock is waited for like any write. A failing second batch keeps the
// first one committed, so the next start goes on from version 1.
Status migrate(sqlite::Connection& conn, const fs::path& file) {
  QV_TRY(std::int64_t seen, read_user_version(conn));
  if (seen >= 3) return fail(kNewerDatabaseText);
  if (seen == kSchemaVersion) return {};
  QV_CHECK(conn.exec("BEGIN IMMEDIATE"));
  struct Unwind {
    sqlite::Connection& conn;
    ~Unwind() { rollback_if_open(conn); }
  } unwind{conn};
  QV_TRY(std::int64_t version, read_user_version(conn));
  if (version >= 3) return fail(kNewerDatabaseText);
  if (version == kSchemaVersion) return conn.exec("COMMIT");
  // A file that SQLite has only just created is empty and needs no copy; a
  // size the file system cannot tell is treated the same way.
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  if (version == 1 || (!ec && size > 0)) {
    QV_TRY([[maybe_unused]] auto copy, safety_backup_under_write_lock(conn, "pre-migration"));
  }
  if (version <= 0) QV_CHECK(conn.exec(kMigrationBatch1));
  QV_CHECK(conn.exec("SAVEPOINT batch2"));
  if (Status batch2 = conn.exec(kMigrationBatch2); !batch2) {
    if (conn.exec("ROLLBACK TO batch2")) (void)conn.exec("COMMIT");
    return batch2;
  }
  return conn.exec("COMMIT");
}

// Switches the journal to WAL (nothing to do on a book that is in WAL
// already). The switch of a new book needs the write lock while it reads the
// file, and SQLite answers busy at once in that case instead of waiting, as
// two connections that both read and wait for each other would wait for
// ever. So another copy of the program that sets up the same new book just
// then, or writes into it, is waited for here, as long as the busy time-out.
// Nothing is held between the tries.
Status switch_to_wal(sqlite::Connection& conn) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (int pause_ms = 1;; pause_ms = std::min(2 * pause_ms, 25)) {
    Status switched = conn.exec("PRAGMA journal_mode=WAL");
    if (switched || sqlite3_errcode(conn.raw()) != SQLITE_BUSY || std::chrono::steady_clock::now() >= give_up) {
      return switched;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
}

}  // namespace

Result<fs::path> data_dir() {
  QV_TRY(fs::path root, program_folder());
  fs::path dir = root / "data";
  QV_CHECK(create_private_folders(dir));
  return dir;
}

Result<std::string> data_path() {
  QV_TRY(fs::path file, database_file());
  return to_utf8_lossy(file.string());
}

Result<sqlite::Connection> open_database() {
  QV_TRY(fs::path file, database_file());
  // Temporary files of copies and exports that a killed run left in the
  // program's own folders; at start, before this run writes any of its own.
  remove_stale_temp_files(file.parent_path());
  remove_stale_temp_files(file.parent_path() / kSafetyBackupFolderName);
  QV_CHECK(create_database_file(file));
  QV_TRY(auto conn, sqlite::Connection::open(
                        file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                           SQLITE_OPEN_NOMUTEX));
  // A failure below drops `conn`, which closes it and rolls back any batch
  // that did not commit.
  QV_CHECK(conn.exec("PRAGMA foreign_keys=ON"));
  QV_CHECK(conn.set_busy_timeout(kBusyTimeoutMs));
  QV_CHECK(migrate(conn, file));
  QV_CHECK(switch_to_wal(conn));
  return conn;
}

Result<fs::path> safety_backup(sqlite::Connection& conn, std::string_view reason, const FileSteps& steps) {
  WriteHold hold(conn);
  QV_CHECK(hold.begin());
  return safety_backup_under_write_lock(conn, reason, steps);
}

Result<fs::path> safety_backup_under_write_lock(sqlite::Connection& conn, std::string_view reason,
                                                const FileSteps& steps) {
  auto copy_failed = [](const std::string& why) { return fail(kSafetyCopyFailedText + why); };
  QV_TRY(fs::path dir, data_dir());
  fs::path folder = dir / kSafetyBackupFolderName;
  if (Status made = create_private_folders(folder); !made) return copy_failed(made.error());
  std::string name = "kontavista-" + format_compact_stamp(now_instant()) + "-" + std::string(reason) + "-" +
                     new_id() + ".db";
  fs::path target = folder / name;
  QV_TRY(fs::path source, database_file());
  // A byte copy of the main file, taken while it alone holds the latest
  // committed state and nobody can write into it. Another window on the same
  // book may commit and checkpoint at any time: after a checkpoint of this
  // connection's own it could commit before the copy begins, or keep the
  // checkpoint from finishing with one of its own, and its next checkpoint
  // would then write into the main file while it is being copied. So the copy
  // holds the write lock, under which no frame can be added to the log, and
  // starts only once a checkpoint has put every frame into the main file; no
  // checkpoint has anything left to write then, and the main file stays as it
  // is until the lock is let go. A window that keeps reading an older state
  // throughout makes the copy fail rather than come out torn. The other
  // window's writes wait for the copy as for any other writer. The caller
  // holds the write lock (safety_backup takes it for the copy alone).
  // SQLite's online backup would be consistent without holding anything, but
  // it does not give the same bytes (it rewrites the change counter, the
  // schema cookie and the version-valid-for number in the copy's header), and
  // it was slower on a 123 MB database (safety_copy_bench: 0.38 s against
  // 0.31 s, which is what copying the file alone takes).
  QV_TRY(bool whole, log_is_in_main_file(conn, source));
  if (!whole) return copy_failed(sqlite3_errstr(SQLITE_BUSY));
  auto reader = MainFileReader::open(conn);
  if (!reader) return copy_failed(reader.error());
  if (Status written = write_private_file_whole(target, [&] { return reader->next(); }, steps); !written) {
    return copy_failed(written.error());
  }
  return target;
}

Result<DbGuard> lock_db(AppState& state) {
  auto guard = state.db.lock();
  if (!guard) return fail(kDatabaseLockedText);
  return std::move(*guard);
}

void rollback_if_open(sqlite::Connection& conn) {
  // A failed ROLLBACK leaves nothing better to do; the caller answers the
  // first failure's message.
  if (conn.in_transaction()) (void)conn.exec("ROLLBACK");
}

}  // namespace quorvel
