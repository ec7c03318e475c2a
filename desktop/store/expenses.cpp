// Expenses; see expenses.hpp.
#include "desktop/store/expenses.hpp"

#include <algorithm>
#include <array>

#include "common/clock.hpp"
#include "common/ids.hpp"
#include "desktop/store/articles.hpp"
#include "desktop/store/rows.hpp"
#include "common/text.hpp"

namespace quorvel {
namespace {

constexpr std::array<std::string_view, 5> kCategories{"Material", "Fahrt", "Software", "Lager", "Sonstiges"};

}  // namespace

Status validate_expense_input(const ExpenseInput& in) {
  bool ok = !trim_unicode_space(in.title).empty() && in.title.size() <= 160 && in.note.size() <= 1000 &&
            std::find(kCategories.begin(), kCategories.end(), in.category) != kCategories.end() &&
            in.amountCents >= 1 && in.amountCents <= kMaxAmountCents && is_valid_date(in.incurredAt);
  if (!ok) return fail("Ausgabe ist unvollständig oder ungültig.");
  return {};
}

Result<std::vector<Expense>> list_expenses(sqlite::Connection& conn) {
  return list_rows<Expense>(conn, "SELECT data FROM expenses ORDER BY incurred_at DESC, created_at DESC",
                            read_expense_row);
}

Result<Expense> save_expense(AppState& state, const std::optional<std::string>& id, const ExpenseInput& input) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  QV_CHECK(validate_expense_input(input));
  // The lookup and the upsert are one write transaction: an expense that
  // another window deletes is either gone before the lookup or deleted after
  // the change, never brought back by it.
  return with_transaction(conn, [&]() -> Result<Expense> {
    Expense expense;
    if (!id) {
      expense.id = new_id();
      expense.createdAt = now_rfc3339();
    } else {
      auto text = read_single_text(conn, "SELECT data FROM expenses WHERE id=?1", *id);
      if (!text) return fail("Ausgabe nicht gefunden");
      QV_TRY(expense, parse_expense_json(*text));
    }
    expense.input = input;
    QV_TRY(auto stmt,
           conn.prepare("INSERT INTO expenses(id,data,incurred_at,created_at) VALUES(?1,?2,?3,?4) "
                        "ON CONFLICT(id) DO UPDATE SET data=excluded.data,incurred_at=excluded.incurred_at"));
    QV_CHECK(stmt.bind_text(1, expense.id));
    QV_CHECK(stmt.bind_text(2, serialize_expense(expense)));
    QV_CHECK(stmt.bind_text(3, expense.input.incurredAt));
    QV_CHECK(stmt.bind_text(4, expense.createdAt));
    QV_CHECK(stmt.run());
    return expense;
  });
}

Status delete_expense(AppState& state, std::string_view id) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  // Its count of deleted rows decides the answer, so it runs like every other
  // write that reads: in one write transaction.
  return with_transaction(conn, [&]() -> Status {
    QV_TRY(auto stmt, conn.prepare("DELETE FROM expenses WHERE id=?1"));
    QV_CHECK(stmt.bind_text(1, id));
    QV_CHECK(stmt.run());
    if (conn.changes() == 0) return fail("Ausgabe nicht gefunden");
    return {};
  });
}

}  // namespace quorvel
