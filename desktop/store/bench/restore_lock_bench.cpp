// How long a restore keeps every other window from writing: a backup file of
// the largest size the restore accepts is restored (confirm_import) into a
// book while another connection to the same book writes one small row after
// the other, each with a busy time-out far beyond the restore; the longest
// time one of those writes waited is what the store's busy time-out must
// outlast. Two kinds of file: the benchmark book (every article sold once,
// four history entries each), written by the program's own export, and
// articles alone, the most articles a file of that size holds.
//
// Arguments: --bytes B (the file's size, default the restore's limit of
// 100,000,000 bytes) and --runs R (restores of each file, default 3). Exits
// with 1 when a step fails or a write is refused, so the small run in the test
// suite checks the bench itself, never its times.
//
// Measured on the development machine (8 cores shared with other builds, a
// virtual disk, RelWithDebInfo), files of 99.9 MB: see database.cpp, where the
// busy time-out is set from these figures.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/clock.hpp"
#include "common/ids.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/backup.hpp"
#include "desktop/store/bench/book.hpp"
#include "desktop/store/bench/support.hpp"
#include "desktop/store/database.hpp"
#include "desktop/store/settings.hpp"

namespace quorvel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A fresh data folder with the book opened the way the program opens it.
std::unique_ptr<AppState> open_book_at(const fs::path& root) {
  fs::create_directories(root);
  setenv("LOCALAPPDATA", root.c_str(), 1);
  return std::make_unique<AppState>(must(open_database(), "open_database"));
}

// The benchmark book with as many articles as fit into `bytes`, exported by
// the program to `file`.
void write_book_file(const fs::path& temp, std::uintmax_t bytes, const fs::path& file) {
  // The size of one article's share, from a small book.
  auto probe = open_book_at(temp / "probe");
  {
    DbGuard db = must(lock_db(*probe), "lock_db");
    must_ok(build_book(*db, book_of(1000)), "build_book");
    must_ok(export_snapshot(*db, file), "export_snapshot");
  }
  const double per_article = static_cast<double>(fs::file_size(file)) / 1000.0;
  auto articles = static_cast<std::size_t>(static_cast<double>(bytes) / per_article);
  for (;; articles -= articles / 100 + 1) {
    auto state = open_book_at(temp / ("book-" + std::to_string(articles)));
    DbGuard db = must(lock_db(*state), "lock_db");
    must_ok(build_book(*db, book_of(articles)), "build_book");
    if (export_snapshot(*db, file, bytes)) {
      std::printf("benchmark book: %zu articles with their sales and history\n", articles);
      return;
    }
  }
}

// A file of articles alone, each as a user records one at the least, as many
// as fit into `bytes`.
void write_articles_file(std::uintmax_t bytes, const fs::path& file) {
  Snapshot s;
  s.formatVersion = kSnapshotFormatVersion;
  s.exportedAt = now_rfc3339();
  s.settings = default_settings();
  Article a;
  a.input.name = "Artikel";
  a.input.status = "Online";
  a.input.askingPriceCents = 1500;
  a.createdAt = now_rfc3339();
  a.updatedAt = a.createdAt;
  a.id = new_id();
  s.articles.push_back(a);
  const std::size_t one = serialize_snapshot_pretty(s).size();
  s.articles.push_back(a);
  const std::size_t per_article = serialize_snapshot_pretty(s).size() - one;
  const std::size_t count = 1 + (bytes - one) / per_article;
  s.articles.clear();
  s.articles.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    a.id = new_id();
    s.articles.push_back(a);
  }
  std::string text = serialize_snapshot_pretty(s);
  if (text.size() > bytes) die("the articles file came out too large");
  must_ok(replace_file_contents(file, text), "write the articles file");
  std::printf("articles alone: %zu articles\n", count);
}

struct Restored {
  double restore_ms = 0;
  double longest_wait_ms = 0;
  std::uint64_t writes = 0;
  double copy_mb = 0;  // what the safety copy wrote
  double log_mb = 0;   // the write-ahead log afterwards, which the restore wrote
};

// Restores `file` into the book at `root` while another connection writes
// one row after the other.
Restored restore_beside_writes(const fs::path& root, const fs::path& file) {
  auto state = open_book_at(root);
  auto other = must(sqlite::Connection::open((root / "Kontavista" / "data" / kDatabaseFileName).string(),
                                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX),
                    "open the other connection");
  must_ok(other.set_busy_timeout(600'000), "busy time-out");
  **state->pending_import.lock() = file;

  std::atomic<bool> stop{false};
  Restored r;
  std::string failed;
  std::thread writer([&] {
    for (std::uint64_t i = 0; !stop; ++i) {
      auto start = Clock::now();
      Status written = other.exec("INSERT OR REPLACE INTO kv(key,value) VALUES('andere Sitzung','" +
                                  std::to_string(i) + "')");
      r.longest_wait_ms = std::max(r.longest_wait_ms, ms_since(start));
      if (!written) {
        failed = written.error();
        return;
      }
      ++r.writes;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto start = Clock::now();
  Result<std::string> copy = confirm_import(*state);
  r.restore_ms = ms_since(start);
  stop = true;
  writer.join();
  r.copy_mb = static_cast<double>(fs::file_size(must(std::move(copy), "confirm_import"))) / 1e6;
  std::error_code ec;
  const auto log = fs::file_size(root / "Kontavista" / "data" / (std::string(kDatabaseFileName) + "-wal"), ec);
  r.log_mb = ec ? 0 : static_cast<double>(log) / 1e6;
  if (!failed.empty()) die("a write beside the restore was refused: " + failed);
  return r;
}

// The floor: the time this disk takes to write and sync as many bytes as the
// restore wrote (its safety copy and its log) into a new file beside the book:
// the part of the wait that a slower disk lengthens.
double write_floor_ms(const fs::path& folder, double mb) {
  const fs::path file = folder / "boden.bin";
  const std::vector<char> block(1 << 20, 'x');
  auto start = Clock::now();
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) die("cannot write the floor's file");
  for (double left = mb * 1e6; left > 0; left -= static_cast<double>(block.size())) {
    std::size_t n = std::min(block.size(), static_cast<std::size_t>(left));
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) die("cannot write the floor's file");
  }
  if (::fsync(fd) != 0) die("cannot sync the floor's file");
  ::close(fd);
  double ms = ms_since(start);
  fs::remove(file);
  return ms;
}

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) {
  using namespace quorvel;
  using namespace quorvel::bench;
  program_name = "restore_lock_bench";
  std::uintmax_t bytes = kMaxBackupFileBytes;
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--bytes" && i + 1 < argc) {
      bytes = std::strtoull(argv[++i], nullptr, 10);
      if (bytes < 100'000 || bytes > kMaxBackupFileBytes) die("--bytes takes 100000 to 100000000");
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1 || runs > 20) die("--runs takes 1 to 20");
    } else {
      die("usage: restore_lock_bench [--bytes B] [--runs R]");
    }
  }
  std::string pattern = (fs::temp_directory_path() / "quorvel-restore-lock-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) die("no temporary folder");
  const fs::path temp = pattern;

  struct Kind {
    const char* name;
    fs::path file;
  };
  std::vector<Kind> kinds = {{"benchmark book", temp / "buch.json"}, {"articles alone", temp / "artikel.json"}};
  write_book_file(temp, bytes, kinds[0].file);
  write_articles_file(bytes, kinds[1].file);

  std::printf("%-15s %8s %8s %7s %4s %11s %16s %7s %9s %10s\n", "file", "file MB", "copy MB", "log MB", "run",
              "restore ms", "longest wait ms", "writes", "floor ms", "wait/floor");
  for (const Kind& kind : kinds) {
    for (int run = 1; run <= runs; ++run) {
      // Into a book that already holds the file's records, as a restore over
      // the same books is, so the old rows are deleted too.
      const fs::path root = temp / ("ziel-" + kind.file.stem().string());
      if (run == 1) restore_beside_writes(root, kind.file);
      Restored r = restore_beside_writes(root, kind.file);
      const double floor_ms = write_floor_ms(root, r.copy_mb + r.log_mb);
      std::printf("%-15s %8.1f %8.1f %7.1f %4d %11.0f %16.0f %7llu %9.0f %9.1fx\n", kind.name,
                  static_cast<double>(fs::file_size(kind.file)) / 1e6, r.copy_mb, r.log_mb, run, r.restore_ms,
                  r.longest_wait_ms, static_cast<unsigned long long>(r.writes), floor_ms,
                  r.longest_wait_ms / std::max(floor_ms, 1.0));
      std::fflush(stdout);
    }
  }
  std::error_code ec;
  fs::remove_all(temp, ec);
  return 0;
}
