// CSV tables and the export command; see csv_export.hpp.
#include "desktop/store/csv_export.hpp"

#include <cstdint>
#include <system_error>
#include <unordered_map>

#include "desktop/store/articles.hpp"
#include "desktop/store/atomic_file.hpp"
#include "desktop/store/backup.hpp"
#include "desktop/store/expenses.hpp"
#include "desktop/store/sales.hpp"
#include "desktop/store/settings.hpp"
#include "common/text.hpp"

namespace quorvel {
namespace fs = std::filesystem;

namespace {

// One record of ";"-separated fields ending in a line feed.
class CsvRow {
 public:
  // The row appends straight into the caller's string, which must outlive it. Fields are added in
  // the order of the calls, and the line feed is added only when the row is destroyed.
  explicit CsvRow(std::string& out) : out_(out) {}
  // The record ends when the row goes out of scope.
  ~CsvRow() { out_ += '\n'; }

  // A text as stored, guarded against being read as a formula.
  CsvRow& text(std::string_view value) {
    // Only the first character is checked. A matching text gets a leading apostrophe, so "=1+2" is
    // written as "'=1+2", while an empty text stays empty.
    bool formula = !value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@' ||
                                      value[0] == '\t' || value[0] == '\r');
    return field(formula ? "'" + std::string(value) : std::string(value));
  }
  CsvRow& cents(std::int64_t value) { return field(std::to_string(value)); }
  CsvRow& empty() { return field(""); }

 private:
  // Every field after the first gets a ';' in front. A field holding ';', '"', CR or LF is put in
  // quotes with each inner quote doubled, so a"b becomes "a""b". Any other field is appended
  // unchanged.
  CsvRow& field(const std::string& value) {
    if (!first_) out_ += ';';
    first_ = false;
    if (value.find_first_of(";\"\r\n") == std::string::npos) {
      out_ += value;
      return *this;
    }
    out_ += '"';
    for (char c : value) {
      if (c == '"') out_ += '"';
      out_ += c;
    }
    out_ += '"';
    return *this;
  }

  std::string& out_;
  bool first_ = true;
};

// Header names go through text(), so they get the same formula guard and quoting as data. The
// record ends when row leaves scope at the end of the function.
void header(std::string& out, std::initializer_list<std::string_view> names) {
  CsvRow row(out);
  for (std::string_view name : names) row.text(name);
}

// Each article's first "active" sale in the list's order, looked up once for
// the whole table: a scan of every sale per article made the export grow with
// the square of the book.
std::unordered_map<std::string_view, const Sale*> active_sales_by_article(const std::vector<Sale>& sales) {
  std::unordered_map<std::string_view, const Sale*> by_article;
  by_article.reserve(sales.size());
  for (const Sale& s : sales) {
    // try_emplace keeps the first active sale of each article and ignores later ones. The keys are
    // views into the sales' articleId strings, so the map is usable only while `sales` lives
    // unchanged.
    if (s.status == "active") by_article.try_emplace(s.input.articleId, &s);
  }
  return by_article;
}

// Sale amounts restored from a backup file are not range-checked, so the sum
// wraps around like 64-bit two's-complement arithmetic instead of overflowing.
std::int64_t realised_result(const Article& a, const Sale& s) {
  // Each term is cast to unsigned, where adding and subtracting are defined modulo 2^64. The final
  // cast back gives the signed result: a sale of 1000 against costs of 1500 yields -500.
  auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
  const ArticleInput& in = a.input;
  const SaleInput& sale = s.input;
  std::uint64_t sum = u(sale.salePriceCents) + u(sale.buyerShippingCents) - u(in.purchasePriceCents) -
                      u(in.purchaseShippingCents) - u(in.preparationCents) - u(in.packagingCents) -
                      u(in.otherCostsCents) - u(sale.platformFeesCents) - u(sale.ownShippingCents) -
                      u(sale.otherCostsCents);
  return static_cast<std::int64_t>(sum);
}

// One row per export kind: the dialog's filter label and extension, the proposed file name, and
// the function that writes the file.
struct ExportKindRow {
  std::string_view kind;
  const char* filter_name;
  const char* extension;
  const char* default_name;
  Status (*write)(sqlite::Connection&, const fs::path&);
};

// Returns a pointer into a function-local static table, so it stays valid for the program's life.
// An unknown kind gives nullptr.
const ExportKindRow* find_export_kind(std::string_view kind) {
  static const ExportKindRow kinds[] = {
      {"json", "Quorvel Backup", "json", "quorvel-export.json",
       [](sqlite::Connection& conn, const fs::path& path) { return export_snapshot(conn, path); }},
      {"csv", "CSV Tabelle", "csv", "quorvel-export.csv", export_articles_csv},
      {"expenses", "CSV Tabelle", "csv", "quorvel-ausgaben.csv", export_expenses_csv},
  };
  for (const ExportKindRow& row : kinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

std::string path_text(const fs::path& path) { return to_utf8_lossy(path.string()); }

}  // namespace

std::string articles_csv(const std::vector<Article>& articles, const std::vector<Sale>& sales) {
  std::string out;
  header(out, {"ID", "Name", "Status", "Plattform", "Kategorie", "Einkauf Cent", "Einkaufsversand Cent",
               "Vorbereitung Cent", "Verpackung Cent", "Sonstige Artikelkosten Cent", "Verkauf Cent",
               "Käuferversand Cent", "Gebühren Cent", "Eigener Versand Cent", "Sonstige Verkaufskosten Cent",
               "Gewinn Cent", "Versanddatum", "Versanddienst", "Sendungsnummer"});
  // Built once before the loop, so each article costs one hash lookup instead of a scan over all
  // sales.
  const auto active = active_sales_by_article(sales);
  for (const Article& a : articles) {
    const ArticleInput& in = a.input;
    auto found = active.find(a.id);
    const Sale* sale = found == active.end() ? nullptr : found->second;
    CsvRow row(out);
    row.text(a.id).text(in.name).text(in.status).text(in.platform).text(in.category);
    row.cents(in.purchasePriceCents)
        .cents(in.purchaseShippingCents)
        .cents(in.preparationCents)
        .cents(in.packagingCents)
        .cents(in.otherCostsCents);
    // With an active sale, the five sale amounts, the realised result and three shipping fields
    // follow the article's ten fields.
    if (sale) {
      const SaleInput& s = sale->input;
      row.cents(s.salePriceCents)
          .cents(s.buyerShippingCents)
          .cents(s.platformFeesCents)
          .cents(s.ownShippingCents)
          .cents(s.otherCostsCents);
      row.cents(realised_result(a, *sale));
      row.text(sale->shippedAt).text(sale->shippingCarrier).text(sale->trackingNumber);
    } else {
      // Without one, five zeros stand in for the sale amounts, then four empty fields for the
      // result and the three shipping columns, so every record has the header's 19 fields.
      row.cents(0).cents(0).cents(0).cents(0).cents(0);
      row.empty().empty().empty().empty();
    }
  }
  return out;
}

std::string expenses_csv(const std::vector<Expense>& expenses) {
  std::string out;
  header(out, {"ID", "Datum", "Kategorie", "Bezeichnung", "Betrag Cent", "Notiz"});
  for (const Expense& e : expenses) {
    CsvRow row(out);
    row.text(e.id).text(e.input.incurredAt).text(e.input.category).text(e.input.title);
    row.cents(e.input.amountCents).text(e.input.note);
  }
  return out;
}

Status export_articles_csv(sqlite::Connection& conn, const fs::path& path) {
  std::vector<Sale> sales;
  std::vector<Article> articles;
  // Sales and articles of one moment: a sale recorded meanwhile shows with
  // its article's new status or not at all.
  QV_CHECK(with_read_transaction(conn, [&]() -> Status {
    QV_TRY(sales, list_sales(conn));
    QV_TRY(articles, list_articles(conn));
    return {};
  }));
  // The CSV text is built after the read transaction has ended, from the two lists read inside it.
  return replace_file_contents(path, articles_csv(articles, sales));
}

Status export_expenses_csv(sqlite::Connection& conn, const fs::path& path) {
  // Read like every export, in one read transaction.
  QV_TRY(auto expenses, with_read_transaction(conn, [&] { return list_expenses(conn); }));
  return replace_file_contents(path, expenses_csv(expenses));
}

// Fails on an unknown kind before touching the database. Answers an empty optional when the dialog
// is cancelled, or the chosen path as text once the file is written.
Result<std::optional<std::string>> export_file(FileDialogs& dialogs, AppState& state, std::string_view kind) {
  const ExportKindRow* row = find_export_kind(kind);
  if (!row) return fail(kUnknownExportKindText);

  std::string backup_folder;
  {
    QV_TRY(DbGuard db, lock_db(state));
    QV_TRY(Settings settings, load_settings(*db));
    backup_folder = std::move(settings.backupFolder);
  }  // not held while the dialog is open

  std::optional<fs::path> start;
  std::error_code ec;
  // The dialog starts in the saved backup folder only when that is set and is a directory now. An
  // error from is_directory just leaves the start unset.
  if (!backup_folder.empty() && fs::is_directory(fs::path(backup_folder), ec)) start = fs::path(backup_folder);

  QV_TRY(std::optional<fs::path> chosen,
         dialogs.save_file(FileFilter{row->filter_name, row->extension}, row->default_name, start));
  if (!chosen) return std::optional<std::string>();

  // The lock is taken again after the dialog closes, so the file holds the data of this moment,
  // not of when the dialog opened.
  QV_TRY(DbGuard db, lock_db(state));
  QV_CHECK(row->write(*db, *chosen));
  return std::optional<std::string>(path_text(*chosen));
}

// Needs no database. A cancelled pick answers an empty optional rather than an error.
Result<std::optional<std::string>> select_backup_folder(FileDialogs& dialogs) {
  QV_TRY(std::optional<fs::path> chosen, dialogs.pick_folder());
  if (!chosen) return std::optional<std::string>();
  return std::optional<std::string>(path_text(*chosen));
}

}  // namespace quorvel
