// RAII wrappers over the SQLite C interface; see sqlite.hpp.
#include "desktop/store/sqlite.hpp"

#include <sqlite3.h>

#include <climits>

#include "common/text.hpp"

namespace quorvel::sqlite {
namespace {

// Takes the connection's latest message, so it must be called before another SQLite call on db
// replaces it.
ErrorText error_of(sqlite3* db) { return fail(sqlite3_errmsg(db)); }

// sqlite3_prepare_v2 takes an int length, so a longer text is clamped to INT_MAX bytes.
int sql_length(std::string_view sql) {
  return sql.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(sql.size());
}

// Used only to build failure messages; the default branch is the one that SQLITE_TEXT takes.
const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_BLOB: return "BLOB";
    case SQLITE_NULL: return "NULL";
    default: return "TEXT";
  }
}

}  // namespace

// ---------------------------------------------------------------- Connection

Result<Connection> Connection::open(const std::string& utf8_path, int flags) {
  // A path that is not valid UTF-8 never reaches SQLite and gets SQLite's generic cannot-open
  // message.
  if (!is_valid_utf8(utf8_path)) return fail(sqlite3_errstr(SQLITE_CANTOPEN));
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(utf8_path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may still allocate a handle on failure. Its message is read before closing it, and
    // sqlite3_close accepts a null handle.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return fail(std::move(message));
  }
  // Keeps primary result codes only, so comparisons such as rc == SQLITE_ROW in this file see the
  // plain codes.
  sqlite3_extended_result_codes(db, 0);
  return Connection(db);
}

Connection::Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The self-check keeps the handle from being closed and then kept. A moved-from Connection
    // holds null, which sqlite3_close ignores.
    sqlite3_close(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

Connection::~Connection() { sqlite3_close(db_); }

Status Connection::exec(std::string_view sql) {
  const char* rest = sql.data();
  const char* end = sql.data() + sql.size();
  // Each prepare compiles only the first statement of what remains and sets tail just past it, so
  // the loop walks the text statement by statement.
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, rest, sql_length({rest, static_cast<std::size_t>(end - rest)}), &raw, &tail) !=
        SQLITE_OK) {
      return error_of(db_);
    }
    rest = tail;
    // rest has already advanced, so skipping a null statement still ends the loop.
    if (raw == nullptr) continue;  // only white space or a comment was left
    // The wrapper finalizes raw when the iteration ends, including when its step fails.
    Statement stmt(db_, raw);
    // Stepped once only: a statement that yields rows is not run to its end before it is
    // finalized.
    auto stepped = stmt.step();
    if (!stepped) return std::move(stepped).take_error();
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), sql_length(sql), &raw, nullptr) != SQLITE_OK) return error_of(db_);
  // Empty or comment-only text compiles to a null statement without an SQLite error. Any text
  // after the first statement is ignored here.
  if (raw == nullptr) return fail("not an SQL statement");
  return Statement(db_, raw);
}

Status Connection::set_busy_timeout(int milliseconds) {
  if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) return error_of(db_);
  return {};
}

// Counts rows of the most recent completed INSERT, UPDATE or DELETE on this connection; a DELETE
// that matched nothing reads 0.
std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

// SQLite leaves autocommit mode only while a BEGIN is open.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

std::string Connection::last_error() const { return sqlite3_errmsg(db_); }

// ---------------------------------------------------------------- Statement

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  // Only stmt_ is cleared; the destructor passes null to sqlite3_finalize, which ignores it.
  other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Status Statement::bind_text(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so value need not outlive the call. The 64-bit
  // length avoids an int cast.
  if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    return error_of(db_);
  }
  return {};
}

Status Statement::bind_int64(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return error_of(db_);
  return {};
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Every other code becomes a failure, for example SQLITE_BUSY once the busy timeout runs out.
  return error_of(db_);
}

Status Statement::run() {
  for (;;) {
    QV_TRY(bool row, step());
    if (!row) return {};
  }
}

Status Statement::reset() {
  // With statements from prepare_v2, reset reports the error of a failed previous step as well.
  if (sqlite3_reset(stmt_) != SQLITE_OK) return error_of(db_);
  return {};
}

Result<std::string> Statement::column_text(int index) {
  QV_TRY(std::string_view text, column_text_view(index));
  return std::string(text);
}

Result<std::string_view> Statement::column_text_view(int index) {
  int type = sqlite3_column_type(stmt_, index);
  // The type is checked first, so SQLite never converts a number or blob to text; such a column
  // fails instead.
  if (type != SQLITE_TEXT) {
    return fail(std::string("column ") + std::to_string(index) + " holds " + type_name(type) + ", not TEXT");
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  // sqlite3_column_bytes is called after sqlite3_column_text, the order SQLite needs for the
  // length to match the returned text; a null pointer is read as empty.
  std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
  if (!is_valid_utf8(text)) return fail("column " + std::to_string(index) + " is not valid UTF-8");
  return text;
}

Result<std::int64_t> Statement::column_int64(int index) {
  int type = sqlite3_column_type(stmt_, index);
  // No conversion either: REAL, TEXT and NULL columns fail rather than being turned into an
  // integer.
  if (type != SQLITE_INTEGER) {
    return fail(std::string("column ") + std::to_string(index) + " holds " + type_name(type) + ", not INTEGER");
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

}  // namespace quorvel::sqlite
