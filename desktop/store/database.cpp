// Data folder, opening and migrating the database, the database lock and the
// safety copies; see database.hpp.
#include "desktop/store/database.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/app_data.hpp"
#include "common/clock.hpp"
#include "common/ids.hpp"
#include "common/private_files.hpp"
#include "common/text.hpp"

namespace quorvel {
namespace fs = std::filesystem;

namespace {

// Each batch is one immediate write transaction, and the version moves inside
// the same transaction as the tables it stands for. IF NOT EXISTS keeps a batch
// harmless on a database that already has some of its tables.
constexpr const char* kMigrationBatch1 =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS articles(id TEXT PRIMARY KEY, data TEXT NOT NULL, status TEXT NOT NULL, "
    "created_at TEXT NOT NULL, updated_at TEXT NOT NULL, example INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS idx_articles_status ON articles(status);"
    "CREATE TABLE IF NOT EXISTS sales(id TEXT PRIMARY KEY, article_id TEXT NOT NULL REFERENCES articles(id) "
    "ON DELETE CASCADE, data TEXT NOT NULL, status TEXT NOT NULL, created_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_sales_article ON sales(article_id);"
    "CREATE TABLE IF NOT EXISTS history(id TEXT PRIMARY KEY, article_id TEXT NOT NULL REFERENCES articles(id) "
    "ON DELETE CASCADE, kind TEXT NOT NULL, detail TEXT NOT NULL, occurred_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "PRAGMA user_version=1;"
    "COMMIT";

constexpr const char* kMigrationBatch2 =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS expenses(id TEXT PRIMARY KEY, data TEXT NOT NULL, incurred_at TEXT NOT NULL, "
    "created_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_expenses_incurred_at ON expenses(incurred_at);"
    "CREATE TABLE IF NOT EXISTS tasks(id TEXT PRIMARY KEY, data TEXT NOT NULL, completed_at TEXT NOT NULL, "
    "due_at TEXT NOT NULL, created_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS idx_tasks_due_at ON tasks(due_at);"
    "PRAGMA user_version=2;"
    "COMMIT";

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

// A read transaction held while the main file is copied. While the
// connection reads the main file alone (the log is empty after the
// checkpoint), no other connection can checkpoint into it, and in rollback
// mode none can commit; the copy is then one consistent state.
class ReadTransaction {
 public:
  explicit ReadTransaction(sqlite::Connection& conn) : conn_(conn) {
    if (conn_.in_transaction()) return;  // the caller's own holds already
    began_ = conn_.exec("BEGIN").ok();
    // The first read takes the lock; a file it cannot read is the copy's to
    // report, not this hold's.
    if (began_) (void)conn_.exec("SELECT count(*) FROM sqlite_schema");
  }
  ~ReadTransaction() {
    if (began_) rollback_if_open(conn_);
  }

 private:
  sqlite::Connection& conn_;
  bool began_ = false;
};

// Brings the schema to the current version. The caller has read `version`.
Status migrate(sqlite::Connection& conn, std::int64_t version, const fs::path& file) {
  if (version >= 3) return fail(kNewerDatabaseText);
  if (version <= 0) {
    // A file that SQLite has only just created is empty and needs no copy; a
    // size the file system cannot tell is treated the same way.
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (!ec && size > 0) {
      QV_TRY([[maybe_unused]] auto copy, safety_backup(conn, "pre-migration"));
    }
    QV_CHECK(conn.exec(kMigrationBatch1));
    return conn.exec(kMigrationBatch2);
  }
  if (version == 1) {
    QV_TRY([[maybe_unused]] auto copy, safety_backup(conn, "pre-migration"));
    return conn.exec(kMigrationBatch2);
  }
  return {};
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
  QV_CHECK(conn.set_busy_timeout(5000));
  QV_TRY(std::int64_t version, read_user_version(conn));
  QV_CHECK(migrate(conn, version, file));
  QV_CHECK(conn.exec("PRAGMA journal_mode=WAL"));
  return conn;
}

Result<fs::path> safety_backup(sqlite::Connection& conn, std::string_view reason, const FileSteps& steps) {
  auto copy_failed = [](const std::string& why) { return fail(kSafetyCopyFailedText + why); };
  QV_TRY(fs::path dir, data_dir());
  fs::path folder = dir / kSafetyBackupFolderName;
  if (Status made = create_private_folders(folder); !made) return copy_failed(made.error());
  // Writes the whole write-ahead log into the main file, so that the main file
  // alone holds every committed write. A checkpoint that another connection
  // blocked answers a row saying so; the copy is still taken.
  QV_CHECK(conn.exec("PRAGMA wal_checkpoint(TRUNCATE);"));
  std::string name = "kontavista-" + format_compact_stamp(now_instant()) + "-" + std::string(reason) + "-" +
                     new_id() + ".db";
  fs::path target = folder / name;
  QV_TRY(fs::path source, database_file());
  // A byte copy of the checkpointed main file, written whole or not at all.
  // SQLite's online backup gives the same pages but not the same bytes: it
  // rewrites the change counter, the schema cookie and the version-valid-for
  // number in the copy's header. It was about a fifth faster on a 123 MB
  // database (safety_copy_bench: 0.57 s against 0.71 s), which does not
  // outweigh a copy that is the database file byte for byte.
  ReadTransaction hold(conn);
  if (Status copied = copy_file_whole(source, target, steps); !copied) return copy_failed(copied.error());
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
