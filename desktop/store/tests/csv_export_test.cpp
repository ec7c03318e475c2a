// The CSV tables byte for byte, the export command with its dialog, and the
// replacement of the target file that an earlier file survives.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>

#include "desktop/store/csv_export.hpp"
#include "desktop/store/settings.hpp"
#include "desktop/store/tests/fake_dialogs.hpp"
#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

// Nineteen columns separated by semicolons, with amounts in whole cents. Notes and asking price
// are not among them.
constexpr const char* kArticlesHeader =
    "ID;Name;Status;Plattform;Kategorie;Einkauf Cent;Einkaufsversand Cent;Vorbereitung Cent;Verpackung Cent;"
    "Sonstige Artikelkosten Cent;Verkauf Cent;Käuferversand Cent;Gebühren Cent;Eigener Versand Cent;"
    "Sonstige Verkaufskosten Cent;Gewinn Cent;Versanddatum;Versanddienst;Sendungsnummer\n";
// Six columns; the expense's creation time is not exported.
constexpr const char* kExpensesHeader = "ID;Datum;Kategorie;Bezeichnung;Betrag Cent;Notiz\n";

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Unlike the backup test's helper, this one does not check that the write succeeded.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sorted names, so comparisons do not depend on the order the directory lists its entries in.
std::vector<std::string> folder_entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Notes and asking price are filled in so that the tables can show these fields are left out.
Article article(std::string id, std::string name, std::string status, std::int64_t purchase) {
  Article a;
  a.id = std::move(id);
  a.input.name = std::move(name);
  a.input.status = std::move(status);
  a.input.platform = "Vinted";
  a.input.category = "Kleidung";
  a.input.purchasePriceCents = purchase;
  a.input.notes = "nicht im Export";
  a.input.askingPriceCents = 9999;
  return a;
}

// Every sale from this helper starts at 5000 sale price, 490 buyer shipping, 600 fees and 490 own
// shipping.
Sale sale(std::string id, std::string article_id, std::string status) {
  Sale s;
  s.id = std::move(id);
  s.status = std::move(status);
  s.input.articleId = std::move(article_id);
  s.input.salePriceCents = 5000;
  s.input.buyerShippingCents = 490;
  s.input.platformFeesCents = 600;
  s.input.ownShippingCents = 490;
  return s;
}

TEST(ArticlesTable, HoldsEachArticleWithItsFirstActiveSaleByteForByte) {
  Article jacket = article("a1", "Lederjacke", "Verkauft", 2000);
  jacket.input.preparationCents = 300;
  // A semicolon and quotes in the name force quoting, with each quote doubled.
  Article boots = article("a2", "Stiefel; \"neu\"", "Im Bestand", 1500);
  boots.input.platform = "eBay";
  boots.input.category = "Schuhe, Leder";
  // Texts starting with =, + or - get a leading apostrophe in every text column.
  Article link = article("a3", "=HYPERLINK(\"x\")", "Online", 0);
  link.input.platform = "+49 Shop";
  link.input.category = "-Rest";
  Article home = article("a4", "@home", "Verkauft", 5000);
  home.input.preparationCents = 300;

  // A cancelled sale placed before the active one is skipped.
  Sale cancelled = sale("s0", "a1", "cancelled");
  cancelled.input.salePriceCents = 1;
  Sale active = sale("s1", "a1", "active");
  active.shippedAt = "2025-03-03";
  active.shippingCarrier = "DHL";
  active.trackingNumber = "0034";
  // A returned sale counts as inactive, so a3 is written like an article that was never sold.
  Sale only_cancelled = sale("s3", "a3", "returned");
  Sale other = sale("s4", "a4", "active");
  // A tracking number of "-" is guarded like any other text.
  other.trackingNumber = "-";
  // A second active sale for a1 later in the list is ignored, because only the first active sale
  // is used.
  Sale later_active = sale("s5", "a1", "active");
  later_active.input.salePriceCents = 7;

  // The result is sale price plus buyer shipping minus every cost: for a1, 5000 + 490 − 2000 − 300
  // − 600 − 490 = 2100, and for a4 with a purchase of 5000 it is −900. Rows keep the article
  // order. Without an active sale the sale columns are 0 and the result and shipping fields are
  // empty.
  std::string csv = articles_csv({jacket, boots, link, home}, {cancelled, active, only_cancelled, other, later_active});
  EXPECT_EQ(csv, std::string(kArticlesHeader) +
                     "a1;Lederjacke;Verkauft;Vinted;Kleidung;2000;0;300;0;0;5000;490;600;490;0;2100;"
                     "2025-03-03;DHL;0034\n"
                     "a2;\"Stiefel; \"\"neu\"\"\";Im Bestand;eBay;Schuhe, Leder;1500;0;0;0;0;0;0;0;0;0;;;;\n"
                     "a3;\"'=HYPERLINK(\"\"x\"\")\";Online;'+49 Shop;'-Rest;0;0;0;0;0;0;0;0;0;0;;;;\n"
                     "a4;'@home;Verkauft;Vinted;Kleidung;5000;0;300;0;0;5000;490;600;490;0;-900;;;'-\n");
}

TEST(ArticlesTable, QuotesOnlyWhereNeededAndGuardsTextsThatLookLikeFormulas) {
  struct Case {
    std::string name;
    std::string field;
  };
  // The separator is the semicolon, so a comma needs no quotes. Semicolon, quote, LF and CR force
  // quoting. Leading =, +, -, @ and tab get an apostrophe, and the apostrophe comes first when
  // quoting is also needed, as "=a;b" shows. An = later in the text, surrounding spaces and an
  // empty field stay as they are.
  const std::vector<Case> cases = {
      {"Jacke, blau", "Jacke, blau"},
      {"a;b", "\"a;b\""},
      {"Zoll 12\"", "\"Zoll 12\"\"\""},
      {"Zeile\nzwei", "\"Zeile\nzwei\""},
      {"Zeile\rzwei", "\"Zeile\rzwei\""},
      {"  Leerzeichen  ", "  Leerzeichen  "},
      {"Größe 'M'", "Größe 'M'"},
      {"=1+1", "'=1+1"},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUMME(A1)", "'@SUMME(A1)"},
      {"\tTab", "'\tTab"},
      {"\rx", "\"'\rx\""},
      {"=a;b", "\"'=a;b\""},
      {"x=1", "x=1"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string csv = articles_csv({article("a1", c.name, "Online", 0)}, {});
    EXPECT_EQ(csv, std::string(kArticlesHeader) + "a1;" + c.field +
                       ";Online;Vinted;Kleidung;0;0;0;0;0;0;0;0;0;0;;;;\n");
  }
}

TEST(ArticlesTable, WritesTheRealisedResultAsPlainCentsWrappingOnOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    std::int64_t purchase;
    std::int64_t sale_price;
    std::int64_t fees;
    std::string fields;  // Verkauf..Gewinn
  };
  const std::vector<Case> cases = {
      {"profit", 2000, 5000, 600, "5000;490;600;490;0;2100"},
      {"loss", 5000, 5000, 600, "5000;490;600;490;0;-900"},
      {"7,50 euro", 0, 750, 0, "750;490;0;490;0;750"},
      {"negative amounts from a backup", 0, -10, 0, "-10;490;0;490;0;-10"},
      {"wraps around", 0, kMax, -1, std::to_string(kMax) + ";490;-1;490;0;-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Article a = article("a1", "Jacke", "Verkauft", c.purchase);
    // Only the profit and loss cases carry 300 preparation; the expected prep column follows the
    // same rule.
    a.input.preparationCents = c.name == std::string("profit") || c.name == std::string("loss") ? 300 : 0;
    Sale s = sale("s1", "a1", "active");
    s.input.salePriceCents = c.sale_price;
    s.input.platformFeesCents = c.fees;
    std::string prep = a.input.preparationCents ? "300" : "0";
    EXPECT_EQ(articles_csv({a}, {s}), std::string(kArticlesHeader) + "a1;Jacke;Verkauft;Vinted;Kleidung;" +
                                          std::to_string(c.purchase) + ";0;" + prep + ";0;0;" + c.fields + ";;;\n");
  }
}

TEST(ExpensesTable, HoldsEachExpenseByteForByte) {
  // Input fields are title, category, amount, date and note, but the columns run date, category,
  // title. The leading "-" is guarded and the newline in the note forces quotes.
  Expense film{"e1", {"-Rabatt Folie", "Material", 750, "2025-03-01", "Zeile 1\nZeile 2"}, "2025-03-01T10:00:00+00:00"};
  Expense post{"e2", {"Post; Paket", "Fahrt", 1, "2025-02-01", ""}, "2025-02-01T10:00:00+00:00"};
  // Rows keep the given order, even though e2 is the older expense.
  EXPECT_EQ(expenses_csv({film, post}), std::string(kExpensesHeader) +
                                            "e1;2025-03-01;Material;'-Rabatt Folie;750;\"Zeile 1\nZeile 2\"\n"
                                            "e2;2025-02-01;Fahrt;\"Post; Paket\";1;\n");
}

TEST(CsvTables, WithoutRowsHoldOnlyTheHeader) {
  EXPECT_EQ(articles_csv({}, {}), kArticlesHeader);
  EXPECT_EQ(expenses_csv({}), kExpensesHeader);
}

class ExportTest : public StoreTest {
 public:
  // Each test gets its own empty export folder under root_.
  void SetUp() override {
    StoreTest::SetUp();
    out_ = root_ / "export";
    fs::create_directories(out_);
  }

  // A fresh dialog per call, so `asked` holds only this export's question.
  Result<std::optional<std::string>> export_to(const fs::path& target, std::string_view kind) {
    dialogs_ = FakeDialogs();
    dialogs_.choose(target);
    return export_file(dialogs_, state(), kind);
  }

  void set_backup_folder(const std::string& folder) {
    // The last patch field is the backup folder; an empty string means none is set.
    ASSERT_TRUE(update_settings(state(), SettingsPatch{true, "Gelegentlich", {}, {}, folder}).ok());
  }

  void poison_database_lock() {
    state();
    EXPECT_THROW(
        {
          auto db = lock_db(state());
          throw std::runtime_error("internal fault");
        },
        std::runtime_error);
  }

  fs::path out_;
  FakeDialogs dialogs_;
};

TEST_F(ExportTest, WritesTheStoredBooksIntoTheChosenFiles) {
  create("Stiefel", "Im Bestand");
  Article jacket = create("Lederjacke");
  ASSERT_TRUE(record_sale(state(), sale_input(jacket.id)).ok());
  ASSERT_TRUE(save_expense(state(), std::nullopt, {"Klebeband", "Material", 399, "2025-03-01", ""}).ok());
  // The second listed article is the boots, and the expected table likewise lists the jacket
  // first.
  Article boots = stored_article(with_db([](sqlite::Connection& c) { return list_articles(c); }).value()[1].id);
  jacket = stored_article(jacket.id);
  std::string expense_id = text("SELECT id FROM expenses");

  auto answer = export_to(out_ / "artikel.csv", "csv");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->value(), (out_ / "artikel.csv").string());
  // The jacket's status is taken from the stored article, and 4000 − 1200 = 2800 is its result.
  // The other values come from the fixture's default inputs.
  EXPECT_EQ(read_file(out_ / "artikel.csv"),
            std::string(kArticlesHeader) + jacket.id + ";Lederjacke;" + jacket.input.status +
                ";Vinted;Kleidung;1200;0;0;0;0;4000;0;0;0;0;2800;;;\n" + boots.id +
                ";Stiefel;Im Bestand;Vinted;Kleidung;1200;0;0;0;0;0;0;0;0;0;;;;\n");

  answer = export_to(out_ / "ausgaben.csv", "expenses");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(read_file(out_ / "ausgaben.csv"),
            std::string(kExpensesHeader) + expense_id + ";2025-03-01;Material;Klebeband;399;\n");

  answer = export_to(out_ / "sicherung.json", "json");
  ASSERT_TRUE(answer.ok()) << answer.error();
  auto snapshot = parse_snapshot(read_file(out_ / "sicherung.json"));
  ASSERT_TRUE(snapshot.ok()) << snapshot.error();
  EXPECT_EQ(snapshot->articles.size(), 2u);
  // Only the three chosen files exist, with no temporary file left over.
  EXPECT_EQ(folder_entries(out_), (std::vector<std::string>{"artikel.csv", "ausgaben.csv", "sicherung.json"}));
}

TEST_F(ExportTest, OffersEachKindItsFilterAndDefaultNameAndStartsInAnExistingBackupFolder) {
  fs::path a_file = root_ / "datei.txt";
  write_file(a_file, "x");
  struct Case {
    std::string kind;
    std::string backup_folder;
    std::string filter;
    std::string extension;
    std::string default_name;
    bool starts_in_backup_folder;
  };
  // The dialog starts in the backup folder only when that path exists and is a folder. An empty
  // setting, a missing path or a regular file gives no start folder.
  const std::vector<Case> cases = {
      {"json", "", "Quorvel Backup", "json", "quorvel-export.json", false},
      {"csv", out_.string(), "CSV Tabelle", "csv", "quorvel-export.csv", true},
      {"expenses", out_.string(), "CSV Tabelle", "csv", "quorvel-ausgaben.csv", true},
      {"json", (root_ / "weg").string(), "Quorvel Backup", "json", "quorvel-export.json", false},
      {"csv", a_file.string(), "CSV Tabelle", "csv", "quorvel-export.csv", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.backup_folder);
    set_backup_folder(c.backup_folder);
    auto answer = export_to(out_ / ("ziel." + c.extension), c.kind);
    ASSERT_TRUE(answer.ok()) << answer.error();
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    const FakeDialogs::Asked& asked = dialogs_.asked[0];
    EXPECT_EQ(asked.dialog, "save");
    EXPECT_EQ(asked.filter.name, c.filter);
    EXPECT_EQ(asked.filter.extension, c.extension);
    EXPECT_EQ(asked.default_name, c.default_name);
    if (c.starts_in_backup_folder) {
      EXPECT_EQ(asked.start_folder, std::optional<fs::path>(c.backup_folder));
    } else {
      EXPECT_EQ(asked.start_folder, std::nullopt);
    }
  }
}

TEST_F(ExportTest, RefusesAnUnknownKindBeforeTheDatabaseLockAndBeforeAnyDialog) {
  poison_database_lock();
  // Kinds must match exactly, with case and surrounding spaces counting, and an unknown one is
  // refused before the poisoned database lock is touched.
  for (std::string kind : {"JSON", "Csv", "", "json ", "pdf"}) {
    SCOPED_TRACE(kind);
    FakeDialogs dialogs;
    EXPECT_EQ(export_file(dialogs, state(), kind).error(), "Unbekanntes Exportformat");
    EXPECT_TRUE(dialogs.asked.empty());
  }
  FakeDialogs dialogs;
  // A valid kind reaches the database lock, which fails before any dialog opens.
  EXPECT_EQ(export_file(dialogs, state(), "json").error(), "Datenbank gesperrt");
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(ExportTest, ACancelledOrFailedDialogWritesNothing) {
  create();
  FakeDialogs dialogs;
  // Scripted answers in order: the first call is cancelled, the second fails.
  dialogs.cancel().fail_with("Dialog nicht verfügbar");
  auto cancelled = export_file(dialogs, state(), "csv");
  ASSERT_TRUE(cancelled.ok()) << cancelled.error();
  EXPECT_FALSE(cancelled->has_value());
  EXPECT_EQ(export_file(dialogs, state(), "json").error(), "Dialog nicht verfügbar");
  EXPECT_TRUE(folder_entries(out_).empty());
  // Besides the export folder, root_ holds only the entry the fixture made, so nothing was written
  // anywhere.
  EXPECT_EQ(folder_entries(root_), (std::vector<std::string>{"Kontavista", "export"}));
}

TEST_F(ExportTest, ReplacesAnExistingFileWholeAndLeavesNoTemporaryFile) {
  create();
  fs::path target = out_ / "quorvel-export.csv";
  // A longer old file: if any 'x' remained, the file would have been overwritten in place rather
  // than replaced whole.
  write_file(target, std::string(100000, 'x'));
  auto answer = export_to(target, "csv");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(read_file(target).substr(0, 3), "ID;");
  EXPECT_EQ(read_file(target).find('x'), std::string::npos);
  EXPECT_EQ(folder_entries(out_), std::vector<std::string>{"quorvel-export.csv"});
}

TEST_F(ExportTest, AReplacedFileKeepsItsModeAndANewOneGetsWhatTheUmaskGives) {
  create();
  struct Case {
    const char* name;
    mode_t umask;
    std::optional<mode_t> existing;  // nullopt: no file there yet
    mode_t expected;
  };
  // A replaced file keeps its own mode whatever the umask; a new file gets 0666 minus the umask,
  // for example 0666 & ~022 = 0644.
  const std::vector<Case> cases = {
      {"over a private file, umask 022", 022, 0600, 0600},
      {"over a private file, umask 000", 000, 0600, 0600},
      {"over a read-only file", 022, 0440, 0440},
      {"over a shared file, umask 077", 077, 0664, 0664},
      {"new file, umask 022", 022, std::nullopt, 0644},
      {"new file, umask 000", 000, std::nullopt, 0666},
      {"new file, umask 077", 077, std::nullopt, 0600},
  };
  for (std::string kind : {"json", "csv", "expenses"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(kind + ", " + c.name);
      fs::path target = out_ / ("ziel." + kind);
      if (c.existing) {
        write_file(target, "alt");
        ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
      }
      Result<std::optional<std::string>> answer = fail("");
      {
        // Applies the umask only for the export call, before the checks below run.
        Umask umask(c.umask);
        answer = export_to(target, kind);
      }
      ASSERT_TRUE(answer.ok()) << answer.error();
      EXPECT_NE(read_file(target), "alt");
      EXPECT_EQ(mode_of(target), c.expected);
      // Removed so the next case starts without a file unless it plants one.
      fs::remove(target);
    }
  }
}

TEST_F(ExportTest, AFailedWriteLeavesTheEarlierFileIntactAndNoTemporaryFile) {
  create();
  ASSERT_TRUE(save_expense(state(), std::nullopt, {"Klebeband", "Material", 399, "2025-03-01", ""}).ok());
  for (std::string kind : {"json", "csv", "expenses"}) {
    SCOPED_TRACE(kind);
    fs::path target = out_ / ("alt." + kind);
    write_file(target, "alte Sicherung");
    Result<std::optional<std::string>> answer = fail("");
    {
      // A 16-byte limit that any export exceeds, which makes the write fail with the system's
      // message.
      FileSizeLimit limit(16);
      answer = export_to(target, kind);
    }
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "File too large");
    EXPECT_EQ(read_file(target), "alte Sicherung");
    // Neither a partial file nor a temporary file is left next to the target.
    EXPECT_EQ(folder_entries(out_), std::vector<std::string>{"alt." + kind});
    fs::remove(target);
  }
}

// A link that someone keeps into a synced folder must go on pointing at the
// file it names, and that file must get the new content.
TEST_F(ExportTest, AnExportToALinkReplacesTheFileAtTheEndOfItsChainAndKeepsEveryLink) {
  create();
  const fs::path synced = root_ / "synced";
  fs::create_directories(synced);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // in out_: name, what it points at
    fs::path end;                                            // the file at the end of the chain
    std::optional<mode_t> existing;                          // nullopt: no file at the end yet
    mode_t umask;
    mode_t expected;
  };
  // A relative link target is resolved from the link's own folder, out_. A dangling link or chain
  // gets a new file at its end, with the umask's mode.
  const std::vector<Case> cases = {
      {"a link into another folder", {{"ziel", (synced / "a").string()}}, synced / "a", 0640, 022, 0640},
      {"a relative link", {{"ziel", "../synced/b"}}, synced / "b", 0600, 000, 0600},
      {"a chain of links onto a read-only file",
       {{"ziel", "zwischen"}, {"zwischen", (synced / "c").string()}},
       synced / "c",
       0444,
       022,
       0444},
      {"a dangling link", {{"ziel", (synced / "neu-d").string()}}, synced / "neu-d", std::nullopt, 022, 0644},
      {"a dangling chain, umask 077",
       {{"ziel", "zwischen"}, {"zwischen", "../synced/neu-e"}},
       synced / "neu-e",
       std::nullopt,
       077,
       0600},
  };
  for (std::string kind : {"json", "csv", "expenses"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(kind + ", " + c.name);
      for (const auto& [name, points_at] : c.links) fs::create_symlink(points_at, out_ / name);
      if (c.existing) {
        write_file(c.end, "alt");
        ASSERT_EQ(::chmod(c.end.c_str(), *c.existing), 0);
      }
      Result<std::optional<std::string>> answer = fail("");
      {
        Umask umask(c.umask);
        answer = export_to(out_ / "ziel", kind);
      }
      ASSERT_TRUE(answer.ok()) << answer.error();
      // The answer is the path the user picked, not the end of the chain.
      EXPECT_EQ(answer->value(), (out_ / "ziel").string());
      for (const auto& [name, points_at] : c.links) {
        EXPECT_TRUE(fs::is_symlink(out_ / name)) << name;
        EXPECT_EQ(fs::read_symlink(out_ / name).string(), points_at) << name;
      }
      std::string written = read_file(c.end);
      if (kind == "json") {
        EXPECT_TRUE(parse_snapshot(written).ok()) << written;
      } else {
        EXPECT_EQ(written.substr(0, 3), "ID;");
      }
      EXPECT_EQ(mode_of(c.end), c.expected);
      // No temporary file stays beside the link or beside its end.
      EXPECT_EQ(folder_entries(synced), std::vector<std::string>{c.end.filename().string()});
      // Only the links themselves remain in out_.
      EXPECT_EQ(folder_entries(out_).size(), c.links.size());
      for (const auto& link : c.links) fs::remove(out_ / link.first);
      fs::remove(c.end);
    }
  }
}

TEST_F(ExportTest, AnExportThroughALinkThatFailsLeavesTheLinkItsFileAndNoTemporaryFile) {
  create();
  const fs::path synced = root_ / "synced";
  fs::create_directories(synced);
  write_file(synced / "sicherung", "alte Sicherung");
  fs::create_symlink(synced / "sicherung", out_ / "ziel");
  fs::create_symlink("kreis-b", out_ / "kreis-a");
  fs::create_symlink("kreis-a", out_ / "kreis-b");
  for (std::string kind : {"json", "csv", "expenses"}) {
    SCOPED_TRACE(kind);
    Result<std::optional<std::string>> answer = fail("");
    {
      FileSizeLimit limit(16);
      answer = export_to(out_ / "ziel", kind);
    }
    // The ternary turns a success into an empty string, so a wrong outcome shows in the failure
    // message.
    EXPECT_EQ(answer.ok() ? "" : answer.error(), "File too large");
    // The two links point at each other, so the system reports a loop.
    EXPECT_EQ(export_to(out_ / "kreis-a", kind).error(), "Too many levels of symbolic links");
    EXPECT_EQ(read_file(synced / "sicherung"), "alte Sicherung");
    EXPECT_EQ(fs::read_symlink(out_ / "ziel"), synced / "sicherung");
    EXPECT_EQ(fs::read_symlink(out_ / "kreis-a"), "kreis-b");
    EXPECT_EQ(fs::read_symlink(out_ / "kreis-b"), "kreis-a");
    EXPECT_EQ(folder_entries(synced), std::vector<std::string>{"sicherung"});
    // The links and the file at the chain's end are unchanged, and no temporary file appears in
    // either folder.
    EXPECT_EQ(folder_entries(out_), (std::vector<std::string>{"kreis-a", "kreis-b", "ziel"}));
  }
}

// Only a regular file is ever replaced: a pipe, a device, a socket or a folder
// under the chosen name, or at the end of its links, stays what it is, and no
// file is made beside it.
TEST_F(ExportTest, AnExportOntoAnythingButARegularFileIsRefusedAndChangesNothing) {
  create();
  const fs::path elsewhere = root_ / "anderswo";
  fs::create_directories(elsewhere);
  // Makes a named pipe; the fatal assertion ends only this lambda.
  auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
  // Shared with the socket case so the loop can close the descriptor after each round.
  int socket_fd = -1;
  // A device node like /dev/null, made in the test's own folder, so that not
  // even a failing test can replace a real one. Only privileged users may
  // make one; elsewhere those rows are left out.
  auto device = [](const fs::path& p) {
    ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << std::strerror(errno);
  };
  // Tries once in a scratch place whether making a device node is allowed here.
  const bool devices_allowed = [&] {
    const fs::path probe = elsewhere / "probe";
    bool made = ::mknod(probe.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    fs::remove(probe);
    return made;
  }();
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool needs_device = false;
  };
  const std::vector<Case> cases = {
      {"a named pipe", [&] { fifo(out_ / "ziel"); }},
      {"a link to a named pipe",
       [&] {
         fifo(elsewhere / "rohr");
         fs::create_symlink(elsewhere / "rohr", out_ / "ziel");
       }},
      {"a chain of links to a named pipe",
       [&] {
         fifo(elsewhere / "rohr");
         fs::create_symlink("zwischen", out_ / "ziel");
         fs::create_symlink("../anderswo/rohr", out_ / "zwischen");
       }},
      {"a folder", [&] { fs::create_directory(out_ / "ziel"); }},
      {"a link to a folder",
       [&] {
         fs::create_directory(elsewhere / "ordner");
         fs::create_symlink(elsewhere / "ordner", out_ / "ziel");
       }},
      {"a device", [&] { device(out_ / "ziel"); }, true},
      {"a link to a device",
       [&] {
         device(elsewhere / "null");
         fs::create_symlink(elsewhere / "null", out_ / "ziel");
       },
       true},
      {"a socket",
       [&] {
         socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(socket_fd, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         const std::string path = (out_ / "ziel").string();
         // A Unix socket path must fit into sun_path, including the terminating zero byte.
         ASSERT_LT(path.size(), sizeof addr.sun_path);
         std::strcpy(addr.sun_path, path.c_str());
         ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
       }},
  };
  // Every entry of both folders with its kind, links not followed.
  auto entries = [&] {
    std::vector<std::string> out;
    for (const fs::path& folder : {out_, elsewhere}) {
      for (const auto& e : fs::directory_iterator(folder)) {
        out.push_back(e.path().string() + ":" + std::to_string(static_cast<int>(e.symlink_status().type())));
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  for (std::string kind : {"json", "csv", "expenses"}) {
    for (const Case& c : cases) {
      // Device cases are skipped where making device nodes is not allowed.
      if (c.needs_device && !devices_allowed) continue;
      SCOPED_TRACE(kind + ", " + c.name);
      c.plant();
      const std::vector<std::string> before = entries();
      auto answer = export_to(out_ / "ziel", kind);
      EXPECT_EQ(answer.ok() ? "ok" : answer.error(), "Export nicht möglich: Ziel ist keine reguläre Datei");
      // The same entries of the same kinds: a pipe is still a pipe.
      EXPECT_EQ(entries(), before);
      if (socket_fd >= 0) ::close(socket_fd);
      socket_fd = -1;
      // Clears both folders, including the socket's file, so each case plants into empty folders.
      for (const fs::path& folder : {out_, elsewhere}) {
        for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
      }
    }
  }
}

TEST_F(ExportTest, AFailedReadWritesNothingAndAMissingFolderIsTheSystemsMessage) {
  create();
  fs::path target = out_ / "quorvel-export.csv";
  write_file(target, "alt");
  // '{' is not valid JSON, so reading the articles fails before any file is touched.
  exec("UPDATE articles SET data='{'");
  auto answer = export_to(target, "csv");
  ASSERT_FALSE(answer.ok());
  // The message is exactly the article parser's own.
  EXPECT_EQ(answer.error(), parse_article_json("{").error());
  EXPECT_EQ(read_file(target), "alt");
  EXPECT_EQ(folder_entries(out_), std::vector<std::string>{"quorvel-export.csv"});

  // A missing folder gives the system's message, and the export does not create the folder.
  EXPECT_EQ(export_to(root_ / "fehlt" / "a.csv", "expenses").error(), "No such file or directory");
  EXPECT_FALSE(fs::exists(root_ / "fehlt"));
}

TEST_F(ExportTest, AnswersPathsAsTextWithIllFormedCharactersReplaced) {
  // 0xFF is not valid UTF-8. The file is created under the raw name, while the answer shows U+FFFD
  // (EF BF BD) in its place.
  fs::path odd = out_ / "sicherung-\xff.json";
  auto answer = export_to(odd, "json");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->value(), out_.string() + "/sicherung-\xEF\xBF\xBD.json");
  EXPECT_TRUE(fs::exists(odd));

  FakeDialogs dialogs;
  // Three scripted answers for three calls: a folder, a cancel and a failure.
  dialogs.choose(root_ / "Ordner-\xfe").cancel().fail_with("Dialog nicht verfügbar");
  EXPECT_EQ(select_backup_folder(dialogs).value(), std::optional<std::string>(root_.string() + "/Ordner-\xEF\xBF\xBD"));
  EXPECT_EQ(select_backup_folder(dialogs).value(), std::nullopt);
  EXPECT_EQ(select_backup_folder(dialogs).error(), "Dialog nicht verfügbar");
  ASSERT_EQ(dialogs.asked.size(), 3u);
  EXPECT_EQ(dialogs.asked[0].dialog, "folder");
}

TEST_F(ExportTest, ChoosingABackupFolderNeedsNoDatabase) {
  // Choosing a folder still works with the database lock poisoned, so it never takes that lock.
  poison_database_lock();
  FakeDialogs dialogs;
  dialogs.choose(out_);
  EXPECT_EQ(select_backup_folder(dialogs).value(), std::optional<std::string>(out_.string()));
}

}  // namespace
}  // namespace quorvel::testing
