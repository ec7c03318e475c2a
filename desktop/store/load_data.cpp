#include "desktop/store/load_data.hpp"

#include "desktop/store/articles.hpp"
#include "desktop/store/expenses.hpp"
#include "desktop/store/inbox.hpp"
#include "desktop/store/rows.hpp"
#include "desktop/store/sales.hpp"
#include "desktop/store/settings.hpp"
#include "desktop/store/tasks.hpp"

namespace quorvel {

Result<LoadDataResult> load_data(AppState& state) {
  QV_TRY(DbGuard db, lock_db(state));
  sqlite::Connection& conn = *db;
  // One read transaction: another window's save lands wholly before or after
  // this read, never between two of its lists.
  return with_read_transaction(conn, [&]() -> Result<LoadDataResult> {
    LoadDataResult r;
    QV_TRY(r.articles, list_articles(conn));
    QV_TRY(r.sales, list_sales(conn));
    QV_TRY(r.history, list_history(conn));
    QV_TRY(r.expenses, list_expenses(conn));
    QV_TRY(r.tasks, list_tasks(conn));
    QV_TRY(r.settings, load_settings(conn));
    // The inbox is read while the lock is still held, like every other list;
    // a draft whose article is stored already (in this moment of the book)
    // is not offered again.
    QV_TRY(r.drafts, list_waiting_drafts(conn));
    return r;
  });
}

}  // namespace quorvel
