// Building the benchmark book; see book.hpp.
#include "desktop/store/bench/book.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "common/clock.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"
#include "desktop/store/settings.hpp"

namespace quorvel::bench {
namespace {

using namespace std::chrono_literals;

constexpr std::array<std::string_view, 12> kThings{
    "Lederjacke",        "Winterstiefel",    "Kaffeevollautomat", "Schreibtischlampe", "Kinderfahrrad",
    "Übergangsmantel",   "Spiegelreflexkamera", "Schallplatte",   "Gesellschaftsspiel", "Wanderrucksack",
    "Küchenmaschine",    "Strickpullover"};
constexpr std::array<std::string_view, 10> kQualities{
    "gebraucht, sehr gut", "wie neu",      "mit Gebrauchsspuren", "originalverpackt", "leicht beschädigt",
    "Größe M, braun",      "Größe 42",     "Vintage, 80er Jahre", "ungeöffnet",       "voll funktionsfähig"};
constexpr std::array<std::string_view, 6> kCategories{"Kleidung", "Schuhe",   "Elektronik",
                                                       "Haushalt", "Spielzeug", "Bücher & Medien"};
constexpr std::array<std::string_view, 5> kPlatforms{"Vinted", "eBay", "Kleinanzeigen", "Etsy", "Flohmarkt"};
constexpr std::array<std::string_view, 6> kNotes{
    "Vom Flohmarkt in Köln-Ehrenfeld, gründlich gereinigt und fotografiert. Kleiner Kratzer an der Rückseite, "
    "im Angebot erwähnt.",
    "Aus Haushaltsauflösung übernommen; Funktion geprüft, Netzteil fehlt. Käufer fragt nach Versand ins Ausland.",
    "Ware mit Etikett, Preis verhandelbar. Maße: 45 × 30 × 12 cm, Gewicht ca. 1,2 kg.",
    "Nachlass Familie Müller – Zustand laut Foto. Bitte Abholung in Düsseldorf bevorzugt, sonst DHL Paket.",
    "",
    "Zweites Exemplar liegt noch im Lager (Regal B, Fach 3). Rücksendung nur bei Mängeln."};
constexpr std::array<std::string_view, 5> kExpenseCategories{"Material", "Fahrt", "Software", "Lager",
                                                              "Sonstiges"};
constexpr std::array<std::string_view, 5> kExpenseTitles{
    "Versandkartons, 50 Stück", "Fahrt zum Flohmarkt Bonn", "Jahresabo Fotobearbeitung", "Lagermiete März",
    "Luftpolsterfolie und Klebeband"};
constexpr std::array<std::string_view, 5> kTaskTitles{
    "Paket zur Post bringen", "Preis senken, falls keine Anfrage", "Neue Fotos bei Tageslicht machen",
    "Rechnung für Käufer ausstellen", "Quittungen für die Steuer sammeln"};
constexpr std::array<std::string_view, 4> kCarriers{"DHL", "Hermes", "DPD", "GLS"};
// Where a sold article ends up, and what became of its sale.
constexpr std::array<std::string_view, 6> kSoldStatuses{"Verkauft",  "Bezahlt",     "Versendet",
                                                         "Abgeschlossen", "Storniert", "Retourniert"};

// Every random choice in the book comes from one Draw with a fixed seed, taken in a fixed order,
// so the same BookSize yields the same rows on each run; adding, removing or reordering a single
// draw shifts every value drawn after it.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : rng_(seed) {}

  // n must not be zero, since the result is the draw modulo n.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
  std::int64_t cents(std::int64_t low, std::int64_t high) {
    // Both ends are included: cents(0, 1) returns 0 or 1 and serves as a coin flip below, while
    // cents(0, 3) == 0 holds about one time in four; high must not be below low.
    return low + static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(high - low + 1));
  }
  template <class A>
  std::string_view pick(const A& list) {
    return list[below(list.size())];
  }
  // A version-4 identifier like new_id's, but reproducible.
  std::string id() {
    static constexpr char kHex[] = "0123456789abcdef";
    // The 32 hex digits use 128 bits: the first 16 digits take a's nibbles from the lowest up, and
    // the last 16 take b's.
    std::uint64_t a = rng_(), b = rng_();
    // Prefilled with dashes so that the skipped positions 8, 13, 18 and 23 keep them.
    std::string out(36, '-');
    int bit = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) continue;
      std::uint64_t& src = bit < 64 ? a : b;
      out[i] = kHex[(src >> (bit % 64)) & 0xF];
      bit += 4;
    }
    // Position 14 becomes the version digit and position 19 one of 8, 9, a or b, picked by b's low
    // two bits, overwriting the nibbles written there.
    out[14] = '4';
    out[19] = kHex[8 + (b & 3)];
    return out;
  }

 private:
  // The standard fixes mt19937_64's output for a given seed, so the sequence does not depend on
  // the platform.
  std::mt19937_64 rng_;
};

// Times of the book: two years of activity before the start of 2026.
const Instant kStart = std::chrono::sys_days{std::chrono::year{2024} / 1 / 1};

// stamp gives full timestamps for created and updated fields, and date gives the day alone for
// fields like purchasedAt.
std::string stamp(Instant t) { return format_rfc3339(t); }
std::string date(Instant t) { return format_utc_date(t); }

// One prepared insert per table, bound and run again for every row, so each table's SQL is
// prepared only once per book.
struct Writers {
  sqlite::Statement article;
  sqlite::Statement sale;
  sqlite::Statement history;
  sqlite::Statement expense;
  sqlite::Statement task;
};

// The first failing prepare returns its error through QV_TRY, and the statements prepared before
// it are dropped.
Result<Writers> prepare_writers(sqlite::Connection& conn) {
  QV_TRY(auto article, conn.prepare("INSERT INTO articles(id,data,status,created_at,updated_at,example) "
                                    "VALUES(?1,?2,?3,?4,?5,?6)"));
  QV_TRY(auto sale, conn.prepare("INSERT INTO sales(id,article_id,data,status,created_at) VALUES(?1,?2,?3,?4,?5)"));
  QV_TRY(auto history,
         conn.prepare("INSERT INTO history(id,article_id,kind,detail,occurred_at) VALUES(?1,?2,?3,?4,?5)"));
  QV_TRY(auto expense, conn.prepare("INSERT INTO expenses(id,data,incurred_at,created_at) VALUES(?1,?2,?3,?4)"));
  QV_TRY(auto task,
         conn.prepare("INSERT INTO tasks(id,data,completed_at,due_at,created_at) VALUES(?1,?2,?3,?4,?5)"));
  return Writers{std::move(article), std::move(sale), std::move(history), std::move(expense), std::move(task)};
}

// Runs a prepared insert and makes it ready for the next row.
Status finish(sqlite::Statement& stmt) {
  // The statement is reset after each run so the next row can bind and run it again.
  QV_CHECK(stmt.run());
  return stmt.reset();
}

// The record goes into data as serialize_article's JSON, with the id, status and both stamps
// copied into their own columns and example stored as 1 or 0.
Status write_article(sqlite::Statement& stmt, const Article& a) {
  QV_CHECK(stmt.bind_text(1, a.id));
  QV_CHECK(stmt.bind_text(2, serialize_article(a)));
  QV_CHECK(stmt.bind_text(3, a.input.status));
  QV_CHECK(stmt.bind_text(4, a.createdAt));
  QV_CHECK(stmt.bind_text(5, a.updatedAt));
  QV_CHECK(stmt.bind_int64(6, a.example ? 1 : 0));
  return finish(stmt);
}

Status write_sale(sqlite::Statement& stmt, const Sale& s) {
  QV_CHECK(stmt.bind_text(1, s.id));
  QV_CHECK(stmt.bind_text(2, s.input.articleId));
  QV_CHECK(stmt.bind_text(3, serialize_sale(s)));
  QV_CHECK(stmt.bind_text(4, s.status));
  QV_CHECK(stmt.bind_text(5, s.createdAt));
  return finish(stmt);
}

// History ids come from the same Draw, so each entry takes two draws of its own.
Status write_history(sqlite::Statement& stmt, Draw& draw, const std::string& article_id, std::string_view kind,
                     std::string_view detail, Instant at) {
  QV_CHECK(stmt.bind_text(1, draw.id()));
  QV_CHECK(stmt.bind_text(2, article_id));
  QV_CHECK(stmt.bind_text(3, kind));
  QV_CHECK(stmt.bind_text(4, detail));
  QV_CHECK(stmt.bind_text(5, stamp(at)));
  return finish(stmt);
}

Status write_expense(sqlite::Statement& stmt, const Expense& e) {
  QV_CHECK(stmt.bind_text(1, e.id));
  QV_CHECK(stmt.bind_text(2, serialize_expense(e)));
  QV_CHECK(stmt.bind_text(3, e.input.incurredAt));
  QV_CHECK(stmt.bind_text(4, e.createdAt));
  return finish(stmt);
}

// An empty completedAt or dueAt is bound as it stands.
Status write_task(sqlite::Statement& stmt, const Task& t) {
  QV_CHECK(stmt.bind_text(1, t.id));
  QV_CHECK(stmt.bind_text(2, serialize_task(t)));
  QV_CHECK(stmt.bind_text(3, t.completedAt));
  QV_CHECK(stmt.bind_text(4, t.input.dueAt));
  QV_CHECK(stmt.bind_text(5, t.createdAt));
  return finish(stmt);
}

// One article with its sale and its four history entries: recorded, listed,
// sold, and then shipped, cancelled or returned.
Status write_sold_article(Writers& w, Draw& draw, std::size_t i, std::string& id_out) {
  // Articles lie 97 minutes apart by index, plus up to 999 ms; for example, i = 10 is created 970
  // minutes after kStart, and each later time follows the one before.
  Instant created = kStart + std::chrono::minutes(97 * i) + std::chrono::milliseconds(draw.below(1000));
  Instant listed = created + std::chrono::hours(2 + draw.below(48));
  // The sale comes 24 to 743 hours after listing, and the closing event (after) comes 24 to 95
  // hours after the sale.
  Instant sold = listed + std::chrono::hours(24 + draw.below(24 * 30));
  Instant after = sold + std::chrono::hours(24 + draw.below(72));

  Article a;
  a.id = draw.id();
  ArticleInput& in = a.input;
  in.name = std::string(draw.pick(kThings)) + " – " + std::string(draw.pick(kQualities));
  in.category = draw.pick(kCategories);
  in.platform = draw.pick(kPlatforms);
  in.sourceUrl = "https://www.kleinanzeigen.de/s-anzeige/" + std::to_string(2'400'000'000 + i * 7919);
  // Built from the index, so it is unique per article: i = 0 gives KV-100000.
  in.sku = "KV-" + std::to_string(100000 + i);
  in.notes = draw.pick(kNotes);
  in.status = draw.pick(kSoldStatuses);
  in.purchasedAt = date(created);
  in.listedAt = date(listed);
  in.purchasePriceCents = draw.cents(100, 20'000);
  // For example, a purchase price of 1,000 gives an asking price of 2,000 to 7,000.
  in.askingPriceCents = in.purchasePriceCents * 2 + draw.cents(0, 5'000);
  in.purchaseShippingCents = draw.cents(0, 699);
  in.preparationCents = draw.cents(0, 1'500);
  in.packagingCents = draw.cents(0, 250);
  // Values 0 to 79 are 80 of the 101 possible draws, so about four articles in five have no other
  // costs; the second draw happens only for the rest, so the number of draws per article varies.
  in.otherCostsCents = draw.cents(0, 100) < 80 ? 0 : draw.cents(1, 2'000);
  a.createdAt = stamp(created);
  a.updatedAt = stamp(after);

  Sale s;
  s.id = draw.id();
  s.input.articleId = a.id;
  s.input.soldAt = date(sold);
  s.input.salePriceCents = in.askingPriceCents - draw.cents(0, 1'000);
  s.input.buyerShippingCents = draw.cents(0, 1) ? 499 : 0;
  // Five percent of the sale price, truncated: 2,019 gives 100.
  s.input.platformFeesCents = s.input.salePriceCents / 20;
  s.input.ownShippingCents = draw.cents(399, 1'699);
  s.input.note = draw.cents(0, 3) == 0 ? "Käufer holt am Samstag ab" : "";
  s.createdAt = stamp(sold);
  std::string_view end_kind;
  std::string end_detail;
  // The sale's status follows the article's drawn status; Storniert and Retourniert close the sale
  // as cancelled or returned, and every other status counts as active with shipping data.
  if (in.status == "Storniert") {
    s.status = "cancelled";
    end_kind = "Storniert";
    end_detail = "Käufer hat nicht bezahlt";
  } else if (in.status == "Retourniert") {
    s.status = "returned";
    end_kind = "Retourniert";
    end_detail = "Artikel entsprach nicht der Beschreibung";
  } else {
    s.status = "active";
    s.shippingCarrier = draw.pick(kCarriers);
    s.trackingNumber = "00340434" + std::to_string(161'000'000'000 + i * 13);
    s.shippedAt = date(after);
    end_kind = "Versendet";
    // The detail joins the shipping day and the carrier with a middle dot.
    end_detail = s.shippedAt + " \u00B7 " + s.shippingCarrier;
  }

  // The article's row is written before the sale and history rows that carry its id.
  QV_CHECK(write_article(w.article, a));
  QV_CHECK(write_sale(w.sale, s));
  QV_CHECK(write_history(w.history, draw, a.id, "Erfasst", in.name, created));
  QV_CHECK(write_history(w.history, draw, a.id, "Status", "Im Bestand \u2192 Online", listed));
  QV_CHECK(write_history(w.history, draw, a.id, "Verkauft", std::to_string(s.input.salePriceCents) + " Cent", sold));
  QV_CHECK(write_history(w.history, draw, a.id, end_kind, end_detail, after));
  // The id is handed back so that tasks can point at the articles.
  id_out = std::move(a.id);
  return {};
}

// Articles, expenses, tasks and then settings are written in this order, and reordering them
// changes what each one draws.
Status write_book(sqlite::Connection& conn, const BookSize& size) {
  QV_TRY(Writers w, prepare_writers(conn));
  Draw draw(20240101);
  // Sized up front; each slot is filled by the article at the same index.
  std::vector<std::string> article_ids(size.articles);
  for (std::size_t i = 0; i < size.articles; ++i) QV_CHECK(write_sold_article(w, draw, i, article_ids[i]));

  for (std::size_t i = 0; i < size.expenses; ++i) {
    // Expenses lie seven hours apart, plus up to an hour.
    Instant at = kStart + std::chrono::hours(7 * i) + std::chrono::seconds(draw.below(3600));
    Expense e;
    e.id = draw.id();
    e.input.title = draw.pick(kExpenseTitles);
    e.input.category = draw.pick(kExpenseCategories);
    e.input.amountCents = draw.cents(199, 25'000);
    e.input.incurredAt = date(at);
    e.input.note = draw.cents(0, 1) ? "Beleg liegt im Ordner „Steuer 2025“" : "";
    // Each expense is recorded 30 minutes after it was incurred.
    e.createdAt = stamp(at + 30min);
    QV_CHECK(write_expense(w.expense, e));
  }

  for (std::size_t i = 0; i < size.tasks; ++i) {
    // Tasks lie thirteen hours apart, plus up to an hour.
    Instant at = kStart + std::chrono::hours(13 * i) + std::chrono::seconds(draw.below(3600));
    Task t;
    t.id = draw.id();
    t.input.title = draw.pick(kTaskTitles);
    // With no articles, a task never links to one and no draw is spent on the choice; otherwise
    // about half link to an article chosen at random.
    t.input.articleId = article_ids.empty() || draw.cents(0, 1) ? "" : article_ids[draw.below(article_ids.size())];
    // About a quarter of the tasks have no due date; the rest fall due three days after they are
    // created.
    t.input.dueAt = draw.cents(0, 3) == 0 ? "" : date(at + std::chrono::days(3));
    t.input.note = draw.cents(0, 2) == 0 ? "Nicht vergessen: Sendungsnummer an Käufer schicken." : "";
    // About half are completed, two days after they were created.
    t.completedAt = draw.cents(0, 1) ? stamp(at + std::chrono::days(2)) : "";
    t.createdAt = stamp(at);
    QV_CHECK(write_task(w.task, t));
  }

  // The settings start from the defaults, with a few fields and one saved view set so that the
  // settings row differs from a fresh install.
  Settings settings = default_settings();
  settings.onboarded = true;
  settings.usageType = "Nebengewerbe";
  settings.platforms = {"Vinted", "eBay", "Kleinanzeigen"};
  settings.backupFolder = "/home/nutzerin/Dokumente/Sicherungen";
  settings.lastUpdateCheck = "2025-12-31";
  settings.savedViews.push_back(SavedView{"a7f1c2d0-3b4e-4f5a-8b6c-7d8e9f0a1b2c", "Offene Versände", "", "Bezahlt",
                                          "", "", "30 Tage", "Neueste"});
  return save_settings(conn, settings);
}

}  // namespace

BookSize book_of(std::size_t articles) {
  // For example, book_of(1000) gives 1000 articles and sales, 4000 history entries, 200 expenses
  // and 100 tasks; integer division makes book_of(4) have none of the last two. write_book reads
  // only articles, expenses and tasks, so sales and history are counted here but follow from the
  // articles.
  return BookSize{articles, articles, articles * 4, articles / 5, articles / 10};
}

Status build_book(sqlite::Connection& conn, const BookSize& size) {
  // Every row and the settings row are written within this single with_transaction call.
  return with_transaction(conn, [&] { return write_book(conn, size); });
}

}  // namespace quorvel::bench
