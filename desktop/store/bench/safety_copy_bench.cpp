// Benchmark of the safety copy on a large book: the store's copy (under the
// write lock, a checkpoint on a second connection until the log is all in the
// main file, then a byte copy of the main file, read through the connection's
// own file, into a new 0600 file that is synced and renamed) against SQLite's
// online backup into a new file, both measured against the floor of copying
// the main file alone with the same sync. It also compares the bytes: the
// store's copy must equal the checkpointed main file, and it reports where
// the online backup's file differs from it.
//
// Arguments: --articles N (default 50000) and --runs R (median of R timed
// runs, default 5). Exits with 1 when a copy differs from the checkpointed
// file or fails PRAGMA integrity_check, so the small run in the test suite
// checks the bench itself, never its speed.
//
// Measured on the development machine (shared with other builds; RelWithDebInfo),
// 50,000 articles, a database file of 122.6 MB, two runs (median of 5 and 7,
// the ways taken in turns): floor 313 / 309 ms; store's copy 314 / 311 ms
// (1.00x the floor), byte-identical; online backup 383 / 377 ms (1.22x the
// floor), 3 of 122,634,240 bytes differ, at offsets 27, 43 and 95: the change
// counter, the schema cookie and the version-valid-for number of the header.
// The store keeps the byte copy: it is the database file exactly and costs no
// more than copying the file alone.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "desktop/store/atomic_file.hpp"
#include "desktop/store/bench/book.hpp"
#include "desktop/store/bench/support.hpp"
#include "desktop/store/database.hpp"

namespace quorvel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void check_integrity(const fs::path& file) {
  auto conn = must(sqlite::Connection::open(file.string(), SQLITE_OPEN_READONLY), "open copy");
  auto stmt = must(conn.prepare("PRAGMA integrity_check"), "integrity_check");
  if (!must(stmt.step(), "integrity_check") || must(stmt.column_text(0), "integrity_check") != "ok") {
    die(file.string() + " fails PRAGMA integrity_check");
  }
}

// SQLite's online backup of the open database into a new file.
void online_backup(sqlite::Connection& conn, const fs::path& target) {
  sqlite3* dest = nullptr;
  if (sqlite3_open_v2(target.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    die("cannot open the backup target");
  }
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", conn.raw(), "main");
  if (!backup) die(sqlite3_errmsg(dest));
  int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) die(std::string("backup step: ") + sqlite3_errstr(rc));
  sqlite3_close(dest);
}

// Milliseconds of the median of `runs` timed calls of each of `ways`, called
// in turns, after one untimed call of each.
std::vector<double> interleaved_median_ms(int runs, const std::vector<std::function<void()>>& ways) {
  for (const auto& way : ways) way();
  std::vector<std::vector<double>> times(ways.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < ways.size(); ++i) {
      auto start = Clock::now();
      ways[i]();
      times[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  std::vector<double> medians;
  for (auto& t : times) {
    std::sort(t.begin(), t.end());
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

struct Options {
  std::size_t articles = 50'000;
  int runs = 5;
};

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (!read_size_option(argc, argv, i, o.articles, o.runs, 1000))
      die("usage: safety_copy_bench [--articles N] [--runs R]");
  }
  return o;
}

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) {
  quorvel::bench::program_name = "safety_copy_bench";
  using namespace quorvel;
  using namespace quorvel::bench;
  Options options = parse_options(argc, argv);

  std::string pattern = (fs::temp_directory_path() / "quorvel-copy-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) die("no temporary folder");
  fs::path root = pattern;
  setenv("LOCALAPPDATA", root.c_str(), 1);

  AppState state(must(open_database(), "open_database"));
  DbGuard db = must(lock_db(state), "lock_db");
  sqlite::Connection& conn = *db;
  must_ok(build_book(conn, book_of(options.articles)), "build_book");
  const fs::path main_file = must(data_dir(), "data_dir") / kDatabaseFileName;
  const fs::path log_file = main_file.string() + "-wal";
  std::printf("Book of %zu articles: database %.1f MB, write-ahead log %.1f MB before the first copy\n",
              options.articles, static_cast<double>(fs::file_size(main_file)) / 1e6,
              static_cast<double>(fs::file_size(log_file)) / 1e6);

  const fs::path scratch = root / "scratch";
  fs::create_directories(scratch);
  int n = 0;
  auto next = [&] { return scratch / ("copy-" + std::to_string(n++) + ".db"); };

  fs::path store_copy;
  fs::path online_copy;
  // Taken in turns: each copy's writing is still being pushed to the disk
  // while the next one runs, so a way measured after another in a block of
  // its own came out up to twice as slow as the same way measured first.
  const std::vector<double> medians = interleaved_median_ms(
      options.runs, {[&] { store_copy = must(safety_backup(conn, "pre-import"), "copy"); },
                     [&] { must_ok(copy_file_whole(main_file, next(), {}), "floor"); },
                     [&] {
                       online_copy = next();
                       online_backup(conn, online_copy);
                     }});
  const double store_ms = medians[0];
  const double floor_ms = medians[1];
  const double online_ms = medians[2];

  // The main file is checkpointed now: every copy above started with it.
  must_ok(conn.exec("PRAGMA wal_checkpoint(TRUNCATE)"), "checkpoint");
  const std::string checkpointed = bytes_of(main_file);
  if (bytes_of(store_copy) != checkpointed) die("the store's copy differs from the checkpointed file");
  const std::string online = bytes_of(online_copy);
  std::size_t differing = 0;
  std::string where;
  for (std::size_t i = 0; i < std::min(online.size(), checkpointed.size()); ++i) {
    if (online[i] == checkpointed[i]) continue;
    if (++differing <= 8) where += " " + std::to_string(i);
  }
  check_integrity(store_copy);
  check_integrity(online_copy);

  std::printf("Safety copy, median of %d runs:\n", options.runs);
  std::printf("  floor (copy of the main file, synced)  %8.1f ms\n", floor_ms);
  std::printf("  store's copy (lock, checkpoint, copy) %8.1f ms  %.2fx the floor, byte-identical\n", store_ms,
              store_ms / floor_ms);
  std::printf("  SQLite online backup                  %8.1f ms  %.2fx the floor, %zu of %zu bytes differ "
              "(offsets%s), sizes %zu / %zu\n",
              online_ms, online_ms / floor_ms, differing, checkpointed.size(), where.c_str(), online.size(),
              checkpointed.size());

  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
