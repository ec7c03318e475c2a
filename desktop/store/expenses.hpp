// Business expenses that belong to no article: input rules, saving (new or
// changed), deleting and listing. Each command runs in one write transaction
// begun before its first read; expenses write no history.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"

namespace quorvel {

// Nothing, or "Ausgabe ist unvollständig oder ungültig." for any broken rule.
Status validate_expense_input(const ExpenseInput& input);

// Every expense, latest date first; of equal dates the later saved first.
// The caller holds the database lock.
Result<std::vector<Expense>> list_expenses(sqlite::Connection& conn);

// Without an id a new expense, with one the stored expense changed.
Result<Expense> save_expense(AppState& state, const std::optional<std::string>& id, const ExpenseInput& input);
Status delete_expense(AppState& state, std::string_view id);

}  // namespace quorvel
