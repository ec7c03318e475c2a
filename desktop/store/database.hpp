// The data folder, the one SQLite database of the desktop program with its
// pragmas and schema migrations, the shared application state that holds the
// open connection, the database lock, the transaction wrapper and the safety
// copies of the database file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "desktop/store/atomic_file.hpp"
#include "desktop/store/poisonable_mutex.hpp"
#include "desktop/store/sqlite.hpp"

namespace quorvel {

inline constexpr const char* kDatabaseFileName = "kontavista.db";
inline constexpr const char* kSafetyBackupFolderName = "safety-backups";
inline constexpr const char* kInboxFolderName = "inbox";
inline constexpr std::int64_t kSchemaVersion = 2;

inline constexpr const char* kDatabaseLockedText = "Datenbank gesperrt";
inline constexpr const char* kNewerDatabaseText = "Die Datenbank stammt aus einer neueren App-Version.";
// Followed by the system's reason.
inline constexpr const char* kSafetyCopyFailedText = "Sicherheitskopie konnte nicht geschrieben werden: ";

// <root>/Kontavista/data, created with all missing parents on every call
// (each new folder 0700, existing ones as they are). Fails with
// "LOCALAPPDATA fehlt" or the file system's message.
Result<std::filesystem::path> data_dir();

// The database file's path as text for display (ill-formed characters become
// U+FFFD). Opens nothing; creates the data folder like data_dir.
Result<std::string> data_path();

// Opens (or creates, 0600) the database, enforces foreign keys, sets the busy
// time-out, migrates to the current schema after a safety copy of an existing
// file, and switches the journal to WAL. A newer schema is refused untouched.
// Another copy of the program that sets up or writes the same book meanwhile
// is waited for, as long as the busy time-out, like any write; so is one that
// sets up a new book at the same moment, which is then set up once. Called
// once at start, before any command can arrive.
Result<sqlite::Connection> open_database();

// Copies the database file into "safety-backups" (made 0700 if missing) once
// the whole WAL is in it, and answers the copy's path. `reason` is part of the
// file name ("pre-migration", "pre-import"). The copy is one committed state
// of the database, whatever other processes do meanwhile; their writes wait
// while it is taken. It is 0600 and whole or absent: when the folder or the
// copy cannot be written, nothing stays under a copy's name and the answer is
// "Sicherheitskopie konnte nicht geschrieben werden: " with the system's
// reason ("database is locked" when another process keeps reading an older
// state throughout). The caller holds the connection exclusively and has no
// transaction open. `steps` lets tests fail the writing as a full disk would.
Result<std::filesystem::path> safety_backup(sqlite::Connection& conn, std::string_view reason,
                                            const FileSteps& steps = {});

// The same copy for a caller that already holds the write lock: `conn` is
// inside a transaction begun with "BEGIN IMMEDIATE" that has written nothing
// yet. The lock stays with the caller, so the copy is exactly the state that
// the caller's own writes then start from; no other process can commit in
// between. Failures are those of safety_backup; the transaction stays open
// either way, for the caller to end.
Result<std::filesystem::path> safety_backup_under_write_lock(sqlite::Connection& conn, std::string_view reason,
                                                             const FileSteps& steps = {});

// The state every command receives: the connection behind the database lock,
// and the backup file that the last restore preview checked behind its own
// lock. No operation holds both at once.
struct AppState {
  explicit AppState(sqlite::Connection connection) : db(std::move(connection)) {}

  PoisonableMutex<sqlite::Connection> db;
  PoisonableMutex<std::optional<std::filesystem::path>> pending_import;
};

using DbGuard = PoisonableMutex<sqlite::Connection>::Guard;

// Exclusive use of the connection until the guard ends, or "Datenbank gesperrt"
// when an earlier operation ended abnormally while it held the lock.
Result<DbGuard> lock_db(AppState& state);

// Sends ROLLBACK when the connection is still inside a transaction.
void rollback_if_open(sqlite::Connection& conn);

namespace detail {

// Runs `fn` between `begin` and "COMMIT"; see with_transaction.
template <class F>
auto run_in_transaction(sqlite::Connection& conn, const char* begin, F&& fn) -> decltype(fn()) {
  using R = decltype(fn());
  if (Status begun = conn.exec(begin); !begun) return R(std::move(begun).take_error());
  // An exception escaping `fn` poisons the lock anyway; the open transaction
  // must still not survive in the connection.
  struct Unwind {
    sqlite::Connection& conn;
    int exceptions = std::uncaught_exceptions();
    ~Unwind() {
      if (std::uncaught_exceptions() > exceptions) rollback_if_open(conn);
    }
  } unwind{conn};
  R result = fn();
  if (!result) {
    rollback_if_open(conn);
    return result;
  }
  if (Status committed = conn.exec("COMMIT"); !committed) {
    rollback_if_open(conn);
    return R(std::move(committed).take_error());
  }
  return result;
}

}  // namespace detail

// Runs `fn` (returning a Result or Status) between "BEGIN IMMEDIATE" and
// "COMMIT". On any failure, a failed COMMIT included, the transaction is rolled
// back while it is still open and the failing step's message answered, so
// either every write of `fn` is stored or none. Transactions do not nest: the
// caller must not have one open.
// The write lock is taken at the start, waiting for another process's write
// as long as the busy time-out allows. A transaction that read first and
// asked for the lock only at its first write would be refused at once with
// "database is locked" whenever another process committed in between, as
// SQLite cannot let a writer go on from a state that is no longer the newest.
// Every read that decides a write belongs inside: a read taken before the
// lock may already be stale when the write lands, and writing from it would
// undo what another process committed in between.
template <class F>
auto with_transaction(sqlite::Connection& conn, F&& fn) -> decltype(fn()) {
  return detail::run_in_transaction(conn, "BEGIN IMMEDIATE", std::forward<F>(fn));
}

// Runs `fn`, which only reads, inside one read transaction ("BEGIN", committed
// or rolled back like with_transaction), so that all its statements see the
// book as it was at the first of them, whatever other processes commit
// meanwhile. Writers are not held up: in the write-ahead log a reader keeps
// its own snapshot. A safety copy in another process waits for the snapshot
// to end, though, so `fn` reads and does nothing slow besides (the exports
// write their file after it). Transactions do not nest: the caller must not
// have one open.
template <class F>
auto with_read_transaction(sqlite::Connection& conn, F&& fn) -> decltype(fn()) {
  return detail::run_in_transaction(conn, "BEGIN", std::forward<F>(fn));
}

}  // namespace quorvel
