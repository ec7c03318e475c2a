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
  LoadDataResult r;
  QV_TRY(r.articles, list_articles(*db));
  QV_TRY(r.sales, list_sales(*db));
  QV_TRY(r.history, list_history(*db));
  QV_TRY(r.expenses, list_expenses(*db));
  QV_TRY(r.tasks, list_tasks(*db));
  QV_TRY(r.settings, load_settings(*db));
  // The inbox is read while the lock is still held, like every other list;
  // a draft whose article is stored already is not offered again.
  QV_TRY(r.drafts, list_waiting_drafts(*db));
  return r;
}

}  // namespace quorvel
