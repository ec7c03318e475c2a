// Benchmark of the store's two bulk reads on a large book: the whole data set
// that load_data answers, measured against the floor of reading the same row
// texts out of SQLite without decoding them, and the backup export and restore
// preview at four book sizes, to show how both grow with the book.
//
// Arguments: --articles N (largest book, default 10000; the growth table uses
// N/10, N/4, N/2 and N), --runs R (median of R timed runs, default 7; the
// first call is the median of R/2+1 fresh processes), --load-only (only the
// load_data part) and --glibc-defaults (without the program's allocator
// settings, to compare). It runs with the program's allocator settings and
// re-executes itself for each first call. Exits with 1 when an operation fails
// or answers other counts than the book holds, so the small run in the test
// suite checks the bench itself, never its speed.
//
// Measured on the development machine (8 cores, shared with other builds, so
// single figures vary by up to 2x; RelWithDebInfo, --load-only), 10,000
// articles: floor 114-206 ms, load_data + answer 164-298 ms = 1.12-2.13x the
// floor (1.43x as the median of 15 runs); the first call of a fresh process
// 1.52-2.10x (1.57x over 8 processes each). With glibc's defaults, where
// every call maps its answer afresh and returns the freed records to the
// system: 4.66x steady. Before the answer was written into one buffer sized
// ahead, with glibc's defaults: 2.96-4.41x steady, 2.40-2.54x first call.
// Reading all lists in one read transaction, six runs of 15 each way, taken
// in turn: 1.36-1.74x steady and 1.11-1.49x first call, against 1.33-1.38x
// and 1.40-1.88x with a transaction per statement: within the noise.
// Backup (median of 4), articles: export ms / preview ms
//   1,000: 74-92 / 4-7   2,500: 124-132 / 13-15   5,000: 304-390 / 26-42
//   10,000: 568-712 / 51-87 (23.7 MB file); export 6-10x and preview 7-20x
//   for 10x the book: linear, the small book's times being mostly the file
//   sync and the noise.
// Articles CSV (--articles 40000, median of 3), csv ms and its share of the
// backup export of the same book: 4,000: 33 (0.42x)  10,000: 92 (0.40x)
//   20,000: 171 (0.32x)  40,000: 340 (0.26x), 3.7x for 4x the book. While each
//   article's sale was looked up by scanning every sale: 56, 297, 1,213 and
//   5,401 ms, 18x for 4x the book and 4x the backup at 40,000.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "desktop/records/records.hpp"
#include "desktop/store/allocator.hpp"
#include "desktop/store/backup.hpp"
#include "desktop/store/bench/book.hpp"
#include "desktop/store/bench/support.hpp"
#include "desktop/store/csv_export.hpp"
#include "desktop/store/database.hpp"
#include "desktop/store/file_dialogs.hpp"
#include "desktop/store/load_data.hpp"

namespace quorvel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  std::size_t articles = 10'000;
  int runs = 7;
  bool load_only = false;       // only the load_data part, for profiling it
  bool glibc_defaults = false;  // without the program's allocator settings, for comparing
  // Child run: one first call ("load" or "floor") on the book under book_root.
  std::string first_call;
  std::string book_root;
};

// A file dialog that always answers the same file, as the user picking the
// backup that was just written.
class PickFile final : public FileDialogs {
 public:
  explicit PickFile(fs::path path) : path_(std::move(path)) {}
  DialogChoice open_file(const FileFilter&) override { return std::optional<fs::path>(path_); }
  DialogChoice save_file(const FileFilter&, const std::string&, const std::optional<fs::path>&) override {
    return std::optional<fs::path>(path_);
  }
  DialogChoice pick_folder() override { return std::optional<fs::path>(); }

 private:
  fs::path path_;
};

// One book in a data folder of its own under the bench's temporary folder.
// LOCALAPPDATA points at it while it is open, as the program's would.
struct Book {
  BookSize size;
  fs::path root;
  std::unique_ptr<AppState> state;
  double build_ms = 0;
};

Book open_book(const fs::path& temp, std::size_t articles) {
  Book book;
  book.size = book_of(articles);
  book.root = temp / ("book-" + std::to_string(articles));
  fs::create_directories(book.root);
  setenv("LOCALAPPDATA", book.root.c_str(), 1);
  book.state = std::make_unique<AppState>(must(open_database(), "open_database"));
  auto start = Clock::now();
  {
    DbGuard db = must(lock_db(*book.state), "lock_db");
    must_ok(build_book(*db, book.size), "build_book");
  }
  book.build_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return book;
}

// ---------------------------------------------------------------- load_data

// The statements and orders of the list reads, with the number of text
// columns each row gives.
struct ListRead {
  const char* sql;
  int columns;
};
constexpr ListRead kListReads[] = {
    {"SELECT data FROM articles ORDER BY updated_at DESC", 1},
    {"SELECT data FROM sales ORDER BY created_at DESC", 1},
    {"SELECT id,article_id,kind,detail,occurred_at FROM history ORDER BY occurred_at DESC", 5},
    {"SELECT data FROM expenses ORDER BY incurred_at DESC, created_at DESC", 1},
    {"SELECT data FROM tasks ORDER BY completed_at ASC, due_at ASC, created_at DESC", 1},
    {"SELECT value FROM kv WHERE key='settings'", 1},
};

// The floor: every row text that load_data decodes, read through the store's
// own column access (with its UTF-8 check) and kept, but not decoded.
std::size_t read_row_texts(sqlite::Connection& conn) {
  std::vector<std::string> texts;
  for (const ListRead& read : kListReads) {
    auto stmt = must(conn.prepare(read.sql), "prepare");
    while (must(stmt.step(), "step")) {
      for (int c = 0; c < read.columns; ++c) texts.push_back(must(stmt.column_text(c), "column_text"));
    }
  }
  return texts.size();
}

// Below the floor, for orientation: SQLite's own stepping and column access
// without any copy or check.
std::size_t read_row_bytes_raw(sqlite::Connection& conn) {
  std::size_t bytes = 0;
  for (const ListRead& read : kListReads) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn.raw(), read.sql, -1, &stmt, nullptr) != SQLITE_OK) die(conn.last_error());
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < read.columns; ++c) {
        sqlite3_column_text(stmt, c);
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
      }
    }
    sqlite3_finalize(stmt);
  }
  return bytes;
}

void check_counts(const LoadDataResult& r, const BookSize& size) {
  if (r.articles.size() != size.articles || r.sales.size() != size.sales || r.history.size() != size.history ||
      r.expenses.size() != size.expenses || r.tasks.size() != size.tasks) {
    die("load_data answered other counts than the book holds");
  }
}

// load_data and its answer, as the command does: each timed call builds its
// answer and drops it again.
double time_load_and_answer(Book& book, int runs) {
  return median_ms(runs, [&] {
    LoadDataResult r = must(load_data(*book.state), "load_data");
    if (serialize_load_data_result(r).empty()) die("empty answer");
  });
}

void bench_load_data(Book& book, int runs) {
  std::size_t answer_bytes = 0;
  double load_and_answer = time_load_and_answer(book, runs);
  double load_only = median_ms(runs, [&] { check_counts(must(load_data(*book.state), "load_data"), book.size); });
  LoadDataResult kept = must(load_data(*book.state), "load_data");
  double answer_only = median_ms(runs, [&] { answer_bytes = serialize_load_data_result(kept).size(); });

  double floor = 0, raw = 0;
  {
    DbGuard db = must(lock_db(*book.state), "lock_db");
    std::size_t expected = book.size.articles + book.size.sales + 5 * book.size.history + book.size.expenses +
                           book.size.tasks + 1;
    floor = median_ms(runs, [&] {
      if (read_row_texts(*db) != expected) die("the floor read other counts than the book holds");
    });
    raw = median_ms(runs, [&] { read_row_bytes_raw(*db); });
  }

  double ratio = load_and_answer / floor;
  std::printf("\nload_data on the largest book (median of %d runs)\n", runs);
  std::printf("  %-46s %9.1f ms\n", "SQLite alone (step + column, no copy)", raw);
  std::printf("  %-46s %9.1f ms\n", "floor: row texts read, not decoded", floor);
  std::printf("  %-46s %9.1f ms\n", "load_data (decoding the rows)", load_only);
  std::printf("  %-46s %9.1f ms  (%.1f MB)\n", "serialize_load_data_result", answer_only, answer_bytes / 1e6);
  std::printf("  %-46s %9.1f ms\n", "load_data + answer", load_and_answer);
  std::printf("  ratio load_data + answer / floor: %.2fx (target: at most 2x) %s\n", ratio,
              ratio <= 2.0 ? "met" : "MISSED");
}

// ---------------------------------------------------------------- first call

// The child's part: opens the book as the program does at its start, then
// times one first call of load_data with its answer, or of the floor.
double first_call_ms(const Options& options) {
  setenv("LOCALAPPDATA", options.book_root.c_str(), 1);
  AppState state(must(open_database(), "open_database"));
  auto start = Clock::now();
  if (options.first_call == "load") {
    LoadDataResult r = must(load_data(state), "load_data");
    if (serialize_load_data_result(r).empty()) die("empty answer");
  } else {
    DbGuard db = must(lock_db(state), "lock_db");
    if (read_row_texts(*db) == 0) die("the floor read no rows");
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs this program again as a fresh process for one first call and reads the
// milliseconds it prints.
double run_first_call(const Options& options, const Book& book, const char* what) {
  std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --first-call " + what + " --book '" +
                        book.root.string() + "'" + (options.glibc_defaults ? " --glibc-defaults" : "");
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) die("the first-call process did not start");
  double ms = -1;
  if (std::fscanf(child, "%lf", &ms) != 1) ms = -1;
  if (pclose(child) != 0 || ms < 0) die(std::string("the first-call process for ") + what + " failed");
  return ms;
}

// The first call in a fresh process, where nothing the allocator or SQLite
// keeps from an earlier call helps: median of `runs` processes each, the two
// kinds taking turns.
void bench_first_call(const Options& options, const Book& book, int runs) {
  std::vector<double> loads, floors;
  for (int i = 0; i < runs; ++i) {
    floors.push_back(run_first_call(options, book, "floor"));
    loads.push_back(run_first_call(options, book, "load"));
  }
  std::sort(loads.begin(), loads.end());
  std::sort(floors.begin(), floors.end());
  double load = loads[loads.size() / 2], floor = floors[floors.size() / 2];
  double ratio = load / floor;
  std::printf("\nFirst call in a fresh process (median of %d processes each)\n", runs);
  std::printf("  %-46s %9.1f ms\n", "floor: row texts read, not decoded", floor);
  std::printf("  %-46s %9.1f ms\n", "load_data + answer", load);
  std::printf("  first-call ratio load_data + answer / floor: %.2fx (target: at most 2x) %s\n", ratio,
              ratio <= 2.0 ? "met" : "MISSED");
}

// ---------------------------------------------------------------- backup

struct BackupTimes {
  std::size_t articles = 0;
  double file_mb = 0;
  double export_ms = 0;
  double preview_ms = 0;
  double csv_mb = 0;
  double csv_ms = 0;  // the articles table, beside the backup of the same book
};

BackupTimes bench_backup(Book& book, int runs) {
  fs::path file = book.root / "Sicherung.json";
  double export_ms = median_ms(runs, [&] {
    DbGuard db = must(lock_db(*book.state), "lock_db");
    must_ok(export_snapshot(*db, file), "export_snapshot");
  });
  PickFile dialogs(file);
  std::optional<ImportPreview> preview;
  double preview_ms =
      median_ms(runs, [&] { preview = must(preview_import(dialogs, *book.state), "preview_import"); });
  const BookSize& n = book.size;
  if (!preview || preview->articles != n.articles || preview->sales != n.sales || preview->history != n.history ||
      preview->expenses != n.expenses || preview->tasks != n.tasks) {
    die("the restore preview counted other records than the book holds");
  }
  fs::path csv = book.root / "Artikel.csv";
  double csv_ms = median_ms(runs, [&] {
    DbGuard db = must(lock_db(*book.state), "lock_db");
    must_ok(export_articles_csv(*db, csv), "export_articles_csv");
  });
  return BackupTimes{n.articles, static_cast<double>(fs::file_size(file)) / 1e6, export_ms, preview_ms,
                     static_cast<double>(fs::file_size(csv)) / 1e6, csv_ms};
}

void print_growth(const std::vector<BackupTimes>& rows, int runs) {
  std::printf("\nBackup export and restore preview by book size (median of %d runs)\n", runs);
  std::printf("  %8s %9s %11s %11s %10s %10s %10s\n", "articles", "file MB", "export ms", "preview ms", "size x",
              "export x", "preview x");
  const BackupTimes& first = rows.front();
  for (const BackupTimes& r : rows) {
    std::printf("  %8zu %9.1f %11.1f %11.1f %9.1fx %9.1fx %9.1fx\n", r.articles, r.file_mb, r.export_ms,
                r.preview_ms, static_cast<double>(r.articles) / static_cast<double>(first.articles),
                r.export_ms / first.export_ms, r.preview_ms / first.preview_ms);
  }
  // The articles CSV must grow with the book alone and never cost more than
  // the backup of the same book, which writes far more.
  std::printf("\nArticles CSV export by book size, beside the backup export (median of %d runs)\n", runs);
  std::printf("  %8s %9s %9s %10s %10s %12s\n", "articles", "file MB", "csv ms", "size x", "csv x", "csv / backup");
  for (const BackupTimes& r : rows) {
    std::printf("  %8zu %9.1f %9.1f %9.1fx %9.1fx %11.2fx\n", r.articles, r.csv_mb, r.csv_ms,
                static_cast<double>(r.articles) / static_cast<double>(first.articles), r.csv_ms / first.csv_ms,
                r.csv_ms / r.export_ms);
  }
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--load-only") {
      o.load_only = true;
    } else if (arg == "--glibc-defaults") {
      o.glibc_defaults = true;
    } else if (arg == "--first-call" && i + 1 < argc) {
      o.first_call = argv[++i];
      if (o.first_call != "load" && o.first_call != "floor") die("--first-call takes load or floor");
    } else if (arg == "--book" && i + 1 < argc) {
      o.book_root = argv[++i];
    } else if (!read_size_option(argc, argv, i, o.articles, o.runs, 1000)) {
      die("usage: store_bench [--articles N] [--runs R] [--load-only] [--glibc-defaults]");
    }
  }
  return o;
}

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) {
  quorvel::bench::program_name = "store_bench";
  using namespace quorvel::bench;
  Options options = parse_options(argc, argv);
  // The program's own allocator settings, as its start applies them.
  if (!options.glibc_defaults) quorvel::keep_freed_memory();
  if (!options.first_call.empty()) {
    if (options.book_root.empty()) die("--first-call needs --book");
    std::printf("%.3f\n", first_call_ms(options));
    return 0;
  }

  std::string pattern = (fs::temp_directory_path() / "quorvel-store-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) die("no temporary folder");
  fs::path temp = pattern;

  std::vector<std::size_t> sizes{options.articles / 10, options.articles / 4, options.articles / 2, options.articles};
  std::vector<BackupTimes> growth;
  if (options.load_only) sizes = {options.articles};
  for (std::size_t articles : sizes) {
    Book book = open_book(temp, articles);
    const BookSize& n = book.size;
    std::printf("Book of %zu articles, %zu sales, %zu history entries, %zu expenses, %zu tasks: built in %.0f ms\n",
                n.articles, n.sales, n.history, n.expenses, n.tasks, book.build_ms);
    std::fflush(stdout);
    if (!options.load_only) growth.push_back(bench_backup(book, std::max(1, options.runs / 2 + 1)));
    if (articles == sizes.back()) {
      bench_load_data(book, options.runs);
      bench_first_call(options, book, std::max(1, options.runs / 2 + 1));
    }
  }
  if (!growth.empty()) print_growth(growth, std::max(1, options.runs / 2 + 1));

  std::error_code ec;
  fs::remove_all(temp, ec);
  return 0;
}
