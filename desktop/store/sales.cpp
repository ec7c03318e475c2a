// Sales, shipments, returns and cancellations; see sales.hpp.
#include "desktop/store/sales.hpp"

#include <algorithm>

#include "common/clock.hpp"
#include "common/ids.hpp"
#include "desktop/store/articles.hpp"
#include "desktop/store/rows.hpp"
#include "common/text.hpp"

namespace quorvel {
namespace {

// Values match only byte for byte, so case and spacing count: "online" is not "Online".
bool is_one_of(std::string_view value, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// Any failure of the one-row read becomes "Verkauf nicht gefunden". A row that is found but does
// not decode answers the decoder's own failure instead.
Result<Sale> get_sale(sqlite::Connection& conn, std::string_view id) {
  auto text = read_single_text(conn, "SELECT data FROM sales WHERE id=?1", id);
  if (!text) return fail("Verkauf nicht gefunden");
  return parse_sale_json(*text);
}

// Writes the article with the given status. The statement names the status as
// a literal so that only these fixed texts can reach the column.
Status write_article_status(sqlite::Connection& conn, const Article& article, std::string_view sql) {
  // Every statement passed in must use ?1 for the JSON, ?2 for updated_at and ?3 for the id, in
  // that order.
  QV_TRY(auto stmt, conn.prepare(sql));
  QV_CHECK(stmt.bind_text(1, serialize_article(article)));
  QV_CHECK(stmt.bind_text(2, article.updatedAt));
  QV_CHECK(stmt.bind_text(3, article.id));
  return stmt.run();
}

// article_status is written into the article's JSON, while article_sql writes its own literal into
// the status column. The two texts must agree, as "Retourniert" does in kReturn.
struct SaleEnding {
  const char* sale_status;      // "returned" or "cancelled"
  const char* article_status;   // also the history kind
  const char* not_active_text;
  const char* sale_sql;
  const char* article_sql;
};

constexpr SaleEnding kReturn{"returned", "Retourniert", "Dieser Verkauf ist bereits abgeschlossen oder zurückgegeben.",
                             "UPDATE sales SET data=?1,status='returned' WHERE id=?2",
                             "UPDATE articles SET data=?1,status='Retourniert',updated_at=?2 WHERE id=?3"};
constexpr SaleEnding kCancel{"cancelled", "Storniert", "Dieser Verkauf ist nicht mehr aktiv.",
                             "UPDATE sales SET data=?1,status='cancelled' WHERE id=?2",
                             "UPDATE articles SET data=?1,status='Storniert',updated_at=?2 WHERE id=?3"};

// A return and a cancellation differ only in their texts. The note goes into
// the history entry only; the sale keeps its own note.
Status end_sale(AppState& state, std::string_view sale_id, std::string_view note, const SaleEnding& ending) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  return with_transaction(conn, [&]() -> Status {
    QV_TRY(Sale sale, get_sale(conn, sale_id));
    // Only an active sale can end. A second return or cancellation of the same sale answers
    // not_active_text and writes nothing.
    if (sale.status != "active") return fail(ending.not_active_text);
    // The new status is set before serializing, so the stored JSON agrees with the status literal
    // in sale_sql.
    sale.status = ending.sale_status;
    {
      QV_TRY(auto stmt, conn.prepare(ending.sale_sql));
      QV_CHECK(stmt.bind_text(1, serialize_sale(sale)));
      QV_CHECK(stmt.bind_text(2, sale_id));
      QV_CHECK(stmt.run());
    }
    // The article is found through the sale's stored articleId, not through any input of this
    // call.
    QV_TRY(Article article, get_article(conn, sale.input.articleId));
    article.input.status = ending.article_status;
    article.updatedAt = now_rfc3339();
    QV_CHECK(write_article_status(conn, article, ending.article_sql));
    // The history kind is the article's new status text. The caller's note is the detail, and it
    // may be empty.
    return insert_history(conn, article.id, ending.article_status, note);
  });
}

}  // namespace

// Sales with equal created_at have no defined order among themselves.
Result<std::vector<Sale>> list_sales(sqlite::Connection& conn) {
  return list_rows<Sale>(conn, "SELECT data FROM sales ORDER BY created_at DESC", read_sale_row);
}

// This looks only at the given list, and the article's own status plays no part. One sale with
// status "active" for the id is enough to return true.
bool find_active_sale(const std::vector<Sale>& sales, std::string_view article_id) {
  return std::any_of(sales.begin(), sales.end(),
                     [&](const Sale& s) { return s.input.articleId == article_id && s.status == "active"; });
}

Result<Sale> record_sale(AppState& state, const SaleInput& input) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  // Each of the five amounts must lie between 0 and kMaxAmountCents, both ends included. A zero
  // fee passes; -1 fails with "Ungültiger Betrag" before any transaction begins.
  for (std::int64_t cents : {input.salePriceCents, input.buyerShippingCents, input.platformFeesCents,
                             input.ownShippingCents, input.otherCostsCents}) {
    if (cents < 0 || cents > kMaxAmountCents) return fail("Ungültiger Betrag");
  }
  // soldAt only has to hold something besides Unicode space. It is not checked as a date here,
  // unlike shipped_at in record_shipment.
  if (trim_unicode_space(input.soldAt).empty() || input.note.size() > 1000) {
    return fail("Verkaufsdaten unvollständig.");
  }
  return with_transaction(conn, [&]() -> Result<Sale> {
    QV_TRY(Article article, get_article(conn, input.articleId));
    // Only these five article statuses can be sold. Any other status, "Verkauft" for one, is
    // refused.
    if (!is_one_of(article.input.status, {"Online", "Pausiert", "Storniert", "Im Bestand", "Retourniert"})) {
      return fail("Dieser Artikel kann derzeit nicht verkauft werden.");
    }
    // Every sale is read to look for an active one of this article. This happens inside the same
    // transaction as the insert that follows.
    QV_TRY(auto sales, list_sales(conn));
    if (find_active_sale(sales, article.id)) return fail("Der Artikel hat bereits einen aktiven Verkauf.");

    Sale sale;
    sale.id = new_id();
    sale.input = input;
    sale.status = "active";
    sale.createdAt = now_rfc3339();
    {
      QV_TRY(auto stmt,
             conn.prepare("INSERT INTO sales(id,article_id,data,status,created_at) VALUES(?1,?2,?3,'active',?4)"));
      QV_CHECK(stmt.bind_text(1, sale.id));
      QV_CHECK(stmt.bind_text(2, article.id));
      QV_CHECK(stmt.bind_text(3, serialize_sale(sale)));
      QV_CHECK(stmt.bind_text(4, sale.createdAt));
      QV_CHECK(stmt.run());
    }
    article.input.status = "Verkauft";
    article.updatedAt = now_rfc3339();
    QV_CHECK(write_article_status(conn, article,
                                  "UPDATE articles SET data=?1,status='Verkauft',updated_at=?2 WHERE id=?3"));
    // The detail is the sale price in cents: 1999 gives "1999 Cent".
    QV_CHECK(insert_history(conn, article.id, "Verkauft", std::to_string(sale.input.salePriceCents) + " Cent"));
    return sale;
  });
}

Result<Sale> record_shipment(AppState& state, std::string_view sale_id, std::string_view carrier,
                             std::string_view tracking, std::string_view shipped_at) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  // Lengths count the text as given, before trimming.
  if (carrier.size() > 80 || tracking.size() > 120 || !is_valid_date(shipped_at)) {
    return fail("Versanddaten sind ungültig.");
  }
  return with_transaction(conn, [&]() -> Result<Sale> {
    QV_TRY(Sale sale, get_sale(conn, sale_id));
    if (sale.status != "active") return fail("Versand kann nur für einen aktiven Verkauf erfasst werden.");
    QV_TRY(Article article, get_article(conn, sale.input.articleId));
    // A shipment needs the article to be paid at least. "Versendet" and "Abgeschlossen" are
    // accepted as well, so that shipping data can still be corrected later.
    if (!is_one_of(article.input.status, {"Bezahlt", "Versendet", "Abgeschlossen"})) {
      return fail("Der Verkauf ist noch nicht bezahlt.");
    }
    // The trimmed view is kept so the history detail can test for an empty carrier. The sale
    // stores trimmed copies of the carrier and tracking text.
    std::string_view trimmed_carrier = trim_unicode_space(carrier);
    sale.shippingCarrier = std::string(trimmed_carrier);
    sale.trackingNumber = std::string(trim_unicode_space(tracking));
    sale.shippedAt = std::string(shipped_at);
    {
      QV_TRY(auto stmt, conn.prepare("UPDATE sales SET data=?1 WHERE id=?2"));
      QV_CHECK(stmt.bind_text(1, serialize_sale(sale)));
      QV_CHECK(stmt.bind_text(2, sale_id));
      QV_CHECK(stmt.run());
    }
    // The first shipment of a paid article moves it on; later ones only
    // correct the shipping data.
    const char* kind = "Versanddaten";
    // Only the step from "Bezahlt" changes the article. In every other accepted status the article
    // is left as it is, and the history kind stays "Versanddaten".
    if (article.input.status == "Bezahlt") {
      article.input.status = "Versendet";
      article.updatedAt = now_rfc3339();
      QV_CHECK(write_article_status(conn, article,
                                    "UPDATE articles SET data=?1,status='Versendet',updated_at=?2 WHERE id=?3"));
      kind = "Versendet";
    }
    std::string detail(shipped_at);
    // The detail is shipped_at, then " · " and the carrier. A carrier that is blank after trimming
    // leaves the date alone.
    if (!trimmed_carrier.empty()) detail += " \u00B7 " + sale.shippingCarrier;
    QV_CHECK(insert_history(conn, article.id, kind, detail));
    return sale;
  });
}

// Ends the sale as "returned" and marks the article "Retourniert".
Status record_return(AppState& state, std::string_view sale_id, std::string_view note) {
  return end_sale(state, sale_id, note, kReturn);
}

// Ends the sale as "cancelled" and marks the article "Storniert".
Status cancel_sale(AppState& state, std::string_view sale_id, std::string_view note) {
  return end_sale(state, sale_id, note, kCancel);
}

}  // namespace quorvel
