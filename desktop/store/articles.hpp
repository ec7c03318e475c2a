// Articles: the input rules, creating, reading, listing and editing articles,
// and moving them through the status transition table, one at a time or up
// to 200 at once. Every change of an article writes its history entry in the
// same transaction as the article row, so a change is stored whole or not at
// all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"

namespace quorvel {

inline constexpr std::int64_t kMaxAmountCents = 100'000'000'000;
inline constexpr std::size_t kMaxBulkIds = 200;

// The ten article statuses, in the order the system lists them.
const std::vector<std::string_view>& article_statuses();

// True when `to` may follow the stored status `from` (both byte-exact).
bool is_allowed_transition(std::string_view from, std::string_view to);

// ---- inner operations; the caller holds the database lock

// Nothing, or the first failing rule's message.
Status validate_article_input(const ArticleInput& input);

// Validates, writes the article row and its "Erfasst" entry. Opens no
// transaction: the caller runs it inside one (see insert_article_atomically).
Result<Article> insert_article(sqlite::Connection& conn, const ArticleInput& input, bool example);

// The same under an id the caller chose instead of a new one (an imported
// draft keeps its own, so that the article records which draft it came
// from). An id already stored fails with SQLite's constraint message.
Result<Article> insert_article_with_id(sqlite::Connection& conn, const ArticleInput& input, bool example,
                                       std::string id);

// insert_article in a transaction of its own: the article with its history
// entry, or nothing. For callers that have no transaction open (creating an
// article, saving an inbox draft).
Result<Article> insert_article_atomically(sqlite::Connection& conn, const ArticleInput& input, bool example);

// The stored article, "Artikel nicht gefunden", or the reader's message.
Result<Article> get_article(sqlite::Connection& conn, std::string_view id);

// Every article, most recently changed first.
Result<std::vector<Article>> list_articles(sqlite::Connection& conn);

// Moves one article by the transition table and writes its "Status" entry.
// Opens no transaction; the caller runs it inside one.
Result<Article> apply_status_change(sqlite::Connection& conn, std::string_view id, std::string_view status);

// ---- command bodies

Result<Article> create_article(AppState& state, const ArticleInput& input);
Result<Article> edit_article(AppState& state, std::string_view id, const ArticleInput& input);
Result<Article> change_status(AppState& state, std::string_view id, std::string_view status);
// The number of changed articles, always the number of ids.
Result<std::uint64_t> bulk_change_status(AppState& state, const std::vector<std::string>& ids,
                                         std::string_view status);

}  // namespace quorvel
