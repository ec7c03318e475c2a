// Articles and their status transitions; see articles.hpp.
#include "desktop/store/articles.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "common/clock.hpp"
#include "common/ids.hpp"
#include "desktop/store/rows.hpp"
#include "common/text.hpp"

namespace quorvel {
namespace {

// One row of the transition table: a status and up to three statuses that may follow it, with
// empty strings filling the unused places.
struct Transition {
  std::string_view from;
  std::array<std::string_view, 3> to;  // unused places are empty
};

// "Verkauft", "Storniert" and "Retourniert" are reached only through sales,
// never through this table.
constexpr std::array<Transition, 10> kTransitions{{
    {"Im Bestand", {"Online", "Pausiert", "Archiviert"}},
    {"Online", {"Pausiert", "Archiviert", ""}},
    {"Verkauft", {"Bezahlt", "Archiviert", ""}},
    {"Bezahlt", {"Versendet", "Archiviert", ""}},
    {"Versendet", {"Abgeschlossen", "Archiviert", ""}},
    {"Abgeschlossen", {"Archiviert", "", ""}},
    {"Pausiert", {"Online", "Im Bestand", "Archiviert"}},
    {"Storniert", {"Im Bestand", "Online", "Archiviert"}},
    {"Retourniert", {"Online", "Im Bestand", "Archiviert"}},
    {"Archiviert", {"Im Bestand", "", ""}},
}};

// Both ends are allowed, so 0 and kMaxAmountCents pass while -1 or kMaxAmountCents + 1 fail.
bool amount_in_range(std::int64_t cents) { return cents >= 0 && cents <= kMaxAmountCents; }

// Rewrites the data, status and updated_at of the row with this id and leaves created_at and
// example alone. Both callers read the article with get_article first, so the row exists when this
// runs.
Status write_article(sqlite::Connection& conn, const Article& article) {
  QV_TRY(auto stmt, conn.prepare("UPDATE articles SET data=?1,status=?2,updated_at=?3 WHERE id=?4"));
  QV_CHECK(stmt.bind_text(1, serialize_article(article)));
  QV_CHECK(stmt.bind_text(2, article.input.status));
  QV_CHECK(stmt.bind_text(3, article.updatedAt));
  QV_CHECK(stmt.bind_text(4, article.id));
  return stmt.run();
}

}  // namespace

// Built once on first call and shared after that. validate_article_input checks membership against
// this list, not against kTransitions.
const std::vector<std::string_view>& article_statuses() {
  static const std::vector<std::string_view> statuses{"Im Bestand", "Online",        "Verkauft",  "Bezahlt",
                                                      "Versendet",  "Abgeschlossen", "Pausiert",  "Storniert",
                                                      "Retourniert", "Archiviert"};
  return statuses;
}

// An empty `to` is refused first because the padding entries are empty and would otherwise match.
// The first row whose `from` matches decides, and an unknown `from` finds no row. Example:
// "Archiviert" to "Online" looks in {"Im Bestand", "", ""} and answers false.
bool is_allowed_transition(std::string_view from, std::string_view to) {
  if (to.empty()) return false;
  for (const auto& row : kTransitions) {
    if (row.from == from) return std::find(row.to.begin(), row.to.end(), to) != row.to.end();
  }
  return false;
}

Status validate_article_input(const ArticleInput& in) {
  if (trim_unicode_space(in.name).empty() || in.name.size() > 160 || in.category.size() > 80 ||
      in.platform.size() > 80 || in.sku.size() > 80 || in.notes.size() > 4000 || in.sourceUrl.size() > 2000) {
    return fail("Artikeldaten sind ungültig.");
  }
  std::string_view url = in.sourceUrl;
  if (!url.empty() && !url.starts_with("https://") && !url.starts_with("http://")) {
    return fail("Link muss mit http:// oder https:// beginnen.");
  }
  for (std::int64_t cents : {in.askingPriceCents, in.purchasePriceCents, in.purchaseShippingCents,
                             in.preparationCents, in.packagingCents, in.otherCostsCents}) {
    if (!amount_in_range(cents)) return fail("Betrag außerhalb des gültigen Bereichs.");
  }
  const auto& statuses = article_statuses();
  if (std::find(statuses.begin(), statuses.end(), in.status) == statuses.end()) return fail("Unbekannter Status.");
  return {};
}

Result<Article> insert_article(sqlite::Connection& conn, const ArticleInput& input, bool example) {
  return insert_article_with_id(conn, input, example, new_id());
}

// Validates again even when insert_article_atomically already did. createdAt and updatedAt get the
// same timestamp. The row and its "Erfasst" entry with the article's name both go through `conn`,
// inside whatever transaction the caller holds.
Result<Article> insert_article_with_id(sqlite::Connection& conn, const ArticleInput& input, bool example,
                                       std::string id) {
  QV_CHECK(validate_article_input(input));
  Article article;
  article.id = std::move(id);
  article.input = input;
  article.createdAt = now_rfc3339();
  article.updatedAt = article.createdAt;
  article.example = example;

  QV_TRY(auto stmt, conn.prepare("INSERT INTO articles(id,data,status,created_at,updated_at,example) "
                                 "VALUES(?1,?2,?3,?4,?5,?6)"));
  QV_CHECK(stmt.bind_text(1, article.id));
  QV_CHECK(stmt.bind_text(2, serialize_article(article)));
  QV_CHECK(stmt.bind_text(3, article.input.status));
  QV_CHECK(stmt.bind_text(4, article.createdAt));
  QV_CHECK(stmt.bind_text(5, article.updatedAt));
  QV_CHECK(stmt.bind_int64(6, example ? 1 : 0));
  QV_CHECK(stmt.run());
  QV_CHECK(insert_history(conn, article.id, "Erfasst", article.input.name));
  return article;
}

Result<Article> insert_article_atomically(sqlite::Connection& conn, const ArticleInput& input, bool example) {
  // Checked before the transaction so that a refused input costs no BEGIN.
  QV_CHECK(validate_article_input(input));
  return with_transaction(conn, [&] { return insert_article(conn, input, example); });
}

// A missing row gives "Artikel nicht gefunden". A row that fails to parse gives the parser's
// message instead.
Result<Article> get_article(sqlite::Connection& conn, std::string_view id) {
  auto text = read_single_text(conn, "SELECT data FROM articles WHERE id=?1", id);
  if (!text) return fail("Artikel nicht gefunden");
  return parse_article_json(*text);
}

Result<std::vector<Article>> list_articles(sqlite::Connection& conn) {
  return list_rows<Article>(conn, "SELECT data FROM articles ORDER BY updated_at DESC", read_article_row);
}

// The check uses the stored status, not anything the caller passes. std::exchange keeps the old
// status for the history detail, for example "Im Bestand → Online" when an article in stock goes
// online.
Result<Article> apply_status_change(sqlite::Connection& conn, std::string_view id, std::string_view status) {
  QV_TRY(Article article, get_article(conn, id));
  if (!is_allowed_transition(article.input.status, status)) return fail("Dieser Statuswechsel ist nicht erlaubt.");
  std::string old_status = std::exchange(article.input.status, std::string(status));
  article.updatedAt = now_rfc3339();
  QV_CHECK(write_article(conn, article));
  QV_CHECK(insert_history(conn, article.id, "Status", old_status + " \u2192 " + article.input.status));
  return article;
}

// The guard from lock_db holds the database lock until this function returns.
Result<Article> create_article(AppState& state, const ArticleInput& input) {
  QV_TRY(auto db, lock_db(state));
  return insert_article_atomically(*db, input, false);
}

// Validation runs before the transaction, so refused input never opens one.
Result<Article> edit_article(AppState& state, std::string_view id, const ArticleInput& input) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  // The input's status must pass the rules although editing never uses it.
  QV_CHECK(validate_article_input(input));
  // Only `input` replaces the stored values. id, createdAt and example come from the stored copy.
  // The stored status wins over the one in the input.
  return with_transaction(conn, [&]() -> Result<Article> {
    QV_TRY(Article stored, get_article(conn, id));
    Article article = stored;
    article.input = input;
    article.input.status = stored.input.status;
    article.updatedAt = now_rfc3339();
    QV_CHECK(write_article(conn, article));
    QV_CHECK(insert_history(conn, article.id, "Bearbeitet", article.input.name));
    return article;
  });
}

Result<Article> change_status(AppState& state, std::string_view id, std::string_view status) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  return with_transaction(conn, [&] { return apply_status_change(conn, id, status); });
}

Result<std::uint64_t> bulk_change_status(AppState& state, const std::vector<std::string>& ids,
                                         std::string_view status) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  // The database lock is taken before these checks. The checks allow only two target statuses and
  // 1 to kMaxBulkIds ids.
  if ((status != "Online" && status != "Archiviert") || ids.empty() || ids.size() > kMaxBulkIds) {
    return fail("Sammelaktion ist ungültig.");
  }
  // The set holds views into `ids`, which lives longer than the set. A repeated id refuses the
  // whole request before any transaction starts.
  std::set<std::string_view> seen;
  for (const auto& id : ids) {
    if (!seen.insert(id).second) return fail("Artikel wurden mehrfach ausgewählt.");
  }
  return with_transaction(conn, [&]() -> Result<std::uint64_t> {
    for (const auto& id : ids) {
      // The first article whose lookup or transition fails ends the loop. Its message becomes the
      // lambda's result.
      QV_TRY([[maybe_unused]] Article changed, apply_status_change(conn, id, status));
    }
    // Every id passed apply_status_change when this line is reached, so the count always equals
    // the number of ids.
    return static_cast<std::uint64_t>(ids.size());
  });
}

}  // namespace quorvel
