// Sales, shipments, returns and cancellations: their checks in order, their
// effects on sale, article and history, and their rollback on failure.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

// Helpers that record sales and read sales back through list_sales, on top of the shared store
// fixture.
class SalesTest : public StoreTest {
 public:
  // Records a nonfatal failure and returns an empty Sale when recording fails, so a test can go on
  // and report its later checks.
  Sale sell(const Article& article, std::int64_t price = 4000) {
    auto sale = record_sale(state(), sale_input(article.id, price));
    EXPECT_TRUE(sale.ok()) << sale.error();
    return sale.ok() ? sale.value() : Sale{};
  }

  // An article that is sold and paid, with its sale.
  std::pair<Article, Sale> paid_article() {
    Article article = create();
    Sale sale = sell(article);
    // The sale moved the article to "Verkauft"; the status change to "Bezahlt" updates it again,
    // which is why the stored article is read back rather than the one created.
    EXPECT_TRUE(change_status(state(), article.id, "Bezahlt").ok());
    return {stored_article(article.id), sale};
  }

  // Finds the sale by id among all stored sales; a missing id is a test failure and yields an
  // empty Sale.
  Sale stored_sale(const std::string& id) {
    auto sales = with_db([](sqlite::Connection& c) { return list_sales(c); });
    EXPECT_TRUE(sales.ok());
    for (const auto& s : sales.value()) {
      if (s.id == id) return s;
    }
    ADD_FAILURE() << "sale " << id << " missing";
    return {};
  }
};

// Each case breaks a rule of an otherwise valid input; the first breaks both an amount rule and
// the date rule and gets the amount message, so amounts are checked before the date and note, and
// the article is looked up last.
TEST_F(SalesTest, RecordSaleChecksItsInputInOrder) {
  Article article = create();
  const std::string kAmount = "Ungültiger Betrag";
  const std::string kData = "Verkaufsdaten unvollständig.";
  struct Case {
    const char* name;
    std::function<void(SaleInput&)> change;
    std::string expected;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"negative price with blank date", [](SaleInput& s) {
         s.salePriceCents = -1;
         s.soldAt = " ";
       }, kAmount},
      {"buyer shipping above range", [](SaleInput& s) { s.buyerShippingCents = 100'000'000'001; }, kAmount},
      {"fees negative", [](SaleInput& s) { s.platformFeesCents = -1; }, kAmount},
      {"own shipping negative", [](SaleInput& s) { s.ownShippingCents = -1; }, kAmount},
      {"other costs negative", [](SaleInput& s) { s.otherCostsCents = -1; }, kAmount},
      {"date of spaces", [](SaleInput& s) { s.soldAt = "   "; }, kData},
      {"note of 1001 bytes", [](SaleInput& s) { s.note = std::string(1001, 'n'); }, kData},
      {"unknown article", [](SaleInput& s) { s.articleId = "fehlt"; }, "Artikel nicht gefunden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaleInput input = sale_input(article.id);
    c.change(input);
    auto sale = record_sale(state(), input);
    ASSERT_FALSE(sale.ok());
    EXPECT_EQ(sale.error(), c.expected);
  }
  // None of the refused inputs left a sale row behind.
  EXPECT_EQ(count("SELECT count(*) FROM sales"), 0);

  // The edges that pass: price 0, a note of 1000 bytes, a date that is no date.
  SaleInput input = sale_input(article.id, 0);
  input.note = std::string(1000, 'n');
  // The sale date is only required to be non-blank, not a valid date, unlike a shipment date.
  input.soldAt = "gestern";
  auto sale = record_sale(state(), input);
  ASSERT_TRUE(sale.ok()) << sale.error();
  EXPECT_EQ(stored_sale(sale->id).input.soldAt, "gestern");
}

TEST_F(SalesTest, ASaleStartsOnlyFromTheSellableStatuses) {
  for (auto status : article_statuses()) {
    SCOPED_TRACE(std::string(status));
    Article article = create("Artikel", std::string(status));
    auto sale = record_sale(state(), sale_input(article.id));
    // Exactly these five statuses allow a sale; every other one is refused with the same text.
    bool sellable = status == "Online" || status == "Pausiert" || status == "Storniert" ||
                    status == "Im Bestand" || status == "Retourniert";
    ASSERT_EQ(sale.ok(), sellable);
    if (!sellable) {
      EXPECT_EQ(sale.error(), "Dieser Artikel kann derzeit nicht verkauft werden.");
    }
  }
}

TEST_F(SalesTest, RecordSaleStoresTheSaleAndMovesTheArticle) {
  Article article = create();
  Sale sale = sell(article, 4250);
  EXPECT_EQ(sale.status, "active");
  EXPECT_EQ(sale.shippingCarrier, "");
  // The data column holds the serialized sale, while the status and article_id columns are kept
  // beside it for queries.
  EXPECT_EQ(text("SELECT data FROM sales"), serialize_sale(sale));
  EXPECT_EQ(text("SELECT status FROM sales"), "active");
  EXPECT_EQ(text("SELECT article_id FROM sales"), article.id);
  Article now = stored_article(article.id);
  EXPECT_EQ(now.input.status, "Verkauft");
  EXPECT_EQ(text("SELECT status FROM articles"), "Verkauft");
  EXPECT_GT(now.updatedAt, article.updatedAt);
  auto history = history_of(article.id);
  // The sale's entry sits at index 0, ahead of the article's earlier entry, and its detail is the
  // price in cents: 4250 gives "4250 Cent".
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].kind, "Verkauft");
  EXPECT_EQ(history[0].detail, "4250 Cent");
}

TEST_F(SalesTest, AnArticleArchivedWithAnActiveSaleCannotBeSoldAgain) {
  Article article = create();
  sell(article);
  // Archiving and then returning to "Im Bestand", a sellable status, is not enough; the first sale
  // is still active and blocks a second one.
  ASSERT_TRUE(change_status(state(), article.id, "Archiviert").ok());
  ASSERT_TRUE(change_status(state(), article.id, "Im Bestand").ok());
  auto again = record_sale(state(), sale_input(article.id));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Der Artikel hat bereits einen aktiven Verkauf.");
}

TEST_F(SalesTest, ShipmentFlowMovesAPaidArticleOnceAndThenCorrectsTheData) {
  auto [article, sale] = paid_article();
  // Carrier and tracking number are trimmed of surrounding spaces before they are stored.
  auto first = record_shipment(state(), sale.id, "  DHL  ", " 00340434 ", "2025-03-04");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->shippingCarrier, "DHL");
  EXPECT_EQ(first->trackingNumber, "00340434");
  EXPECT_EQ(first->shippedAt, "2025-03-04");
  Article shipped = stored_article(article.id);
  EXPECT_EQ(shipped.input.status, "Versendet");
  auto history = history_of(article.id);
  EXPECT_EQ(history[0].kind, "Versendet");
  // The history detail joins the date and the carrier with a middle dot.
  EXPECT_EQ(history[0].detail, "2025-03-04 \u00B7 DHL");

  // A second shipment on the same sale only corrects its data: a blank carrier is stored as empty,
  // the article keeps its status and updatedAt, and the history gets a "Versanddaten" entry
  // showing just the date.
  auto second = record_shipment(state(), sale.id, " ", "", "2025-03-05");
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(stored_sale(sale.id).shippingCarrier, "");
  EXPECT_EQ(stored_sale(sale.id).shippedAt, "2025-03-05");
  Article after = stored_article(article.id);
  EXPECT_EQ(after.input.status, "Versendet");
  EXPECT_EQ(after.updatedAt, shipped.updatedAt);
  history = history_of(article.id);
  EXPECT_EQ(history[0].kind, "Versanddaten");
  EXPECT_EQ(history[0].detail, "2025-03-05");
}

TEST_F(SalesTest, ShipmentIsRefusedWithTheFirstBrokenRulesMessage) {
  Article unpaid = create("Unbezahlt");
  Sale unpaid_sale = sell(unpaid);
  auto [paid, paid_sale] = paid_article();
  Article ended = create("Storniert");
  Sale ended_sale = sell(ended);
  ASSERT_TRUE(cancel_sale(state(), ended_sale.id, "").ok());
  const std::string kInvalid = "Versanddaten sind ungültig.";
  struct Case {
    const char* name;
    std::string sale_id, carrier, tracking, date, expected;
  };
  // The first four cases use an unknown sale id yet get the format message, so field lengths and
  // the date are checked before the sale is looked up, then whether it is active, then whether it
  // is paid.
  const std::vector<Case> cases = {
      {"carrier of 81 bytes", "fehlt", std::string(81, 'c'), "", "2025-03-04", kInvalid},
      {"tracking of 121 bytes", "fehlt", "DHL", std::string(121, 't'), "2025-03-04", kInvalid},
      {"empty date", "fehlt", "DHL", "", "", kInvalid},
      {"31 February", "fehlt", "DHL", "", "2025-02-31", kInvalid},
      {"unknown sale", "fehlt", "DHL", "", "2025-03-04", "Verkauf nicht gefunden"},
      {"ended sale", ended_sale.id, "DHL", "", "2025-03-04",
       "Versand kann nur für einen aktiven Verkauf erfasst werden."},
      {"unpaid", unpaid_sale.id, "DHL", "", "2025-03-04", "Der Verkauf ist noch nicht bezahlt."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = record_shipment(state(), c.sale_id, c.carrier, c.tracking, c.date);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.expected);
  }
  // The refused shipment on the unpaid sale left both the sale and its article untouched.
  EXPECT_EQ(stored_sale(unpaid_sale.id).shippedAt, "");
  EXPECT_EQ(stored_article(unpaid.id).input.status, "Verkauft");
  // The longest accepted texts.
  EXPECT_TRUE(record_shipment(state(), paid_sale.id, std::string(80, 'c'), std::string(120, 't'), "2024-02-29").ok());
}

TEST_F(SalesTest, ReturnAndCancellationEndTheSaleAndAllowANewOne) {
  struct Case {
    const char* name;
    std::function<Status(const std::string&, const std::string&)> end;
    std::string sale_status, article_status, again_text;
  };
  const std::vector<Case> cases = {
      {"return", [&](const std::string& id, const std::string& note) { return record_return(state(), id, note); },
       "returned", "Retourniert", "Dieser Verkauf ist bereits abgeschlossen oder zurückgegeben."},
      {"cancellation", [&](const std::string& id, const std::string& note) { return cancel_sale(state(), id, note); },
       "cancelled", "Storniert", "Dieser Verkauf ist nicht mehr aktiv."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Article article = create(c.name);
    Sale sale = sell(article);
    // Also from "Archiviert", and with a long note.
    ASSERT_TRUE(change_status(state(), article.id, "Archiviert").ok());
    // The 5000-byte note is accepted and goes into the history entry; the sale keeps its own note.
    const std::string note(5000, 'n');
    Status ended = c.end(sale.id, note);
    ASSERT_TRUE(ended.ok()) << ended.error();

    Sale now = stored_sale(sale.id);
    EXPECT_EQ(now.status, c.sale_status);
    EXPECT_EQ(now.input.note, sale.input.note);
    EXPECT_EQ(text("SELECT status FROM sales WHERE id='" + sale.id + "'"), c.sale_status);
    EXPECT_EQ(stored_article(article.id).input.status, c.article_status);
    auto history = history_of(article.id);
    EXPECT_EQ(history[0].kind, c.article_status);
    EXPECT_EQ(history[0].detail, note);

    // Ending a sale a second time is refused with its own text and adds no history entry.
    Status again = c.end(sale.id, "");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), c.again_text);
    EXPECT_EQ(history_of(article.id).size(), history.size());
    EXPECT_EQ(c.end("fehlt", "").error(), "Verkauf nicht gefunden");

    // The ended article's new status is sellable, so the article can be sold again under a new
    // sale id.
    Sale second = sell(article);
    EXPECT_NE(second.id, sale.id);
    EXPECT_EQ(count("SELECT count(*) FROM sales WHERE article_id='" + article.id + "'"), 2);
  }
}

TEST_F(SalesTest, AFailedHistoryEntryLeavesSaleAndArticleAsTheyWere) {
  Article fresh = create("Frisch");
  auto [paid, paid_sale] = paid_article();
  Article sold = create("Verkauft");
  Sale sold_sale = sell(sold);
  // After this every history insert fails with "history refused", so each operation must roll back
  // its sale and article changes.
  refuse_history_entries();

  // Joins all article data, all sale data in id order, and the history count, so any leftover
  // change in one of them alters the text.
  auto snapshot = [&] {
    return text("SELECT group_concat(data, '|') FROM (SELECT data FROM articles ORDER BY id)") + "#" +
           text("SELECT group_concat(data, '|') FROM (SELECT data FROM sales ORDER BY id)") + "#" +
           std::to_string(count("SELECT count(*) FROM history"));
  };
  const std::string before = snapshot();
  struct Case {
    const char* name;
    std::function<std::string()> run;
  };
  const std::vector<Case> cases = {
      {"sale", [&] { return record_sale(state(), sale_input(fresh.id)).error(); }},
      {"shipment", [&] { return record_shipment(state(), paid_sale.id, "DHL", "1", "2025-03-04").error(); }},
      {"return", [&] { return record_return(state(), sold_sale.id, "kaputt").error(); }},
      {"cancellation", [&] { return cancel_sale(state(), sold_sale.id, "storniert").error(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), "history refused");
    EXPECT_EQ(snapshot(), before);
  }
}

}  // namespace
}  // namespace quorvel::testing
