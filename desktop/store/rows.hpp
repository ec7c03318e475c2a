// Reading rows back and writing history entries: the one-row read by
// identifier, the list read of a whole table, and the article history. All of
// them run on a connection the caller already holds under the database lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/sqlite.hpp"

namespace quorvel {

// The first column of the first row of `sql` (one parameter, ?1, bound to
// `id`) as text. No row is a failure; callers replace every failure with their
// own not-found message.
Result<std::string> read_single_text(sqlite::Connection& conn, std::string_view sql, std::string_view id);

// Row readers: the record stored as JSON in column 0, or the five history
// columns.
Result<Article> read_article_row(sqlite::Statement& row);
Result<Sale> read_sale_row(sqlite::Statement& row);
Result<Expense> read_expense_row(sqlite::Statement& row);
Result<Task> read_task_row(sqlite::Statement& row);
Result<HistoryEvent> read_history_row(sqlite::Statement& row);

// Every row of the parameterless `sql` in its order, or the first failure of
// preparing, stepping, reading or decoding; never a partial list.
template <class T>
Result<std::vector<T>> list_rows(sqlite::Connection& conn, std::string_view sql,
                                 Result<T> (*reader)(sqlite::Statement&)) {
  QV_TRY(auto stmt, conn.prepare(sql));
  std::vector<T> out;
  for (;;) {
    QV_TRY(bool row, stmt.step());
    if (!row) return out;
    QV_TRY(T record, reader(stmt));
    out.push_back(std::move(record));
  }
}

// Writes one history entry for the article with a new id and the current time.
// Runs inside the caller's transaction when one is open.
Status insert_history(sqlite::Connection& conn, std::string_view article_id, std::string_view kind,
                      std::string_view detail);

// Every history entry, newest first.
Result<std::vector<HistoryEvent>> list_history(sqlite::Connection& conn);

}  // namespace quorvel
