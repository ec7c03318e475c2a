// A thin RAII layer over SQLite's C interface: one connection, prepared
// statements with numbered parameters (?1, ?2, ...), step and column access, and
// execution of a text of several statements. Values are bound as parameters,
// never pasted into SQL. Every failure is the database layer's own message text
// (sqlite3_errmsg) as an ErrorText.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel::sqlite {

class Statement;

class Connection {
 public:
  // Opens `utf8_path` with the given SQLITE_OPEN_* flags. A failed open closes
  // whatever SQLite allocated and answers its message.
  static Result<Connection> open(const std::string& utf8_path, int flags);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs the statements of `sql` one after the other, each stepped once; rows
  // are ignored. The first failing statement ends the text with its message.
  Status exec(std::string_view sql);

  // Prepares exactly one statement.
  Result<Statement> prepare(std::string_view sql);

  Status set_busy_timeout(int milliseconds);

  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;

  // True while an explicit transaction is open on the connection.
  bool in_transaction() const;

  std::string last_error() const;
  sqlite3* raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1, as ?1, ?2 ... in the SQL text.
  Status bind_text(int index, std::string_view value);
  Status bind_int64(int index, std::int64_t value);

  // One step: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps until the statement is done, ignoring rows.
  Status run();
  // Makes the statement ready to step again from its start; the bound values
  // stay until they are bound anew. For writing many rows with one statement.
  Status reset();

  // Column access of the current row, numbered from 0. A column that is not a
  // text, or a text that is not UTF-8, is a failure.
  Result<std::string> column_text(int index);
  // The same text without a copy, for reading it in place. It stays valid only
  // until the next step, reset or column access of this statement.
  Result<std::string_view> column_text_view(int index);
  Result<std::int64_t> column_int64(int index);

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace quorvel::sqlite
