// Sales and what ends or follows them: recording a sale, the shipment to the
// buyer, a return and a cancellation. Each changes the sale, where needed the
// article, and writes one history entry, all in one transaction.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"

namespace quorvel {

// ---- inner operations; the caller holds the database lock

// Every sale, newest first.
Result<std::vector<Sale>> list_sales(sqlite::Connection& conn);

// True when `sales` holds an "active" sale of the article (ids byte-exact).
bool find_active_sale(const std::vector<Sale>& sales, std::string_view article_id);

// ---- command bodies

Result<Sale> record_sale(AppState& state, const SaleInput& input);
Result<Sale> record_shipment(AppState& state, std::string_view sale_id, std::string_view carrier,
                             std::string_view tracking, std::string_view shipped_at);
Status record_return(AppState& state, std::string_view sale_id, std::string_view note);
Status cancel_sale(AppState& state, std::string_view sale_id, std::string_view note);

}  // namespace quorvel
