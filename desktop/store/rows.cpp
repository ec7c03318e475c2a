// One-row and list reads, and the history entries; see rows.hpp.
#include "desktop/store/rows.hpp"

#include "common/clock.hpp"
#include "common/ids.hpp"

namespace quorvel {

// Only one step is taken, so a second row matching `sql` is never read. A database or binding
// failure returns the same failure path as a missing row.
Result<std::string> read_single_text(sqlite::Connection& conn, std::string_view sql, std::string_view id) {
  QV_TRY(auto stmt, conn.prepare(sql));
  QV_CHECK(stmt.bind_text(1, id));
  QV_TRY(bool row, stmt.step());
  if (!row) return fail("no row");
  return stmt.column_text(0);
}

// The stored JSON is decoded where SQLite holds it; only the decoded members
// are copied.
Result<Article> read_article_row(sqlite::Statement& row) {
  // The view points into the statement's current row, so it is parsed here, before the caller
  // steps the statement again.
  QV_TRY(std::string_view text, row.column_text_view(0));
  return parse_article_json(text);
}

Result<Sale> read_sale_row(sqlite::Statement& row) {
  QV_TRY(std::string_view text, row.column_text_view(0));
  return parse_sale_json(text);
}

Result<Expense> read_expense_row(sqlite::Statement& row) {
  QV_TRY(std::string_view text, row.column_text_view(0));
  return parse_expense_json(text);
}

Result<Task> read_task_row(sqlite::Statement& row) {
  QV_TRY(std::string_view text, row.column_text_view(0));
  return parse_task_json(text);
}

// The columns are taken by position, in the order list_history selects them: id, article_id, kind,
// detail, occurred_at. Reordering that SELECT would fill the wrong members.
Result<HistoryEvent> read_history_row(sqlite::Statement& row) {
  HistoryEvent event;
  QV_TRY(event.id, row.column_text(0));
  QV_TRY(event.articleId, row.column_text(1));
  QV_TRY(event.kind, row.column_text(2));
  QV_TRY(event.detail, row.column_text(3));
  QV_TRY(event.occurredAt, row.column_text(4));
  return event;
}

// No transaction is begun here, so an entry written outside one stands on its own, apart from the
// write it describes.
Status insert_history(sqlite::Connection& conn, std::string_view article_id, std::string_view kind,
                      std::string_view detail) {
  QV_TRY(auto stmt,
         conn.prepare("INSERT INTO history(id,article_id,kind,detail,occurred_at) VALUES(?1,?2,?3,?4,?5)"));
  QV_CHECK(stmt.bind_text(1, new_id()));
  QV_CHECK(stmt.bind_text(2, article_id));
  QV_CHECK(stmt.bind_text(3, kind));
  QV_CHECK(stmt.bind_text(4, detail));
  QV_CHECK(stmt.bind_text(5, now_rfc3339()));
  return stmt.run();
}

// The only sort key is occurred_at, so entries with equal times come back in no defined order
// among themselves.
Result<std::vector<HistoryEvent>> list_history(sqlite::Connection& conn) {
  return list_rows<HistoryEvent>(
      conn, "SELECT id,article_id,kind,detail,occurred_at FROM history ORDER BY occurred_at DESC", read_history_row);
}

}  // namespace quorvel
