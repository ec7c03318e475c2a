// A second copy of the program working on the same books (found through
// LOCALAPPDATA, opened as the program opens them), for tests that need a real
// other process on the database:
//   second_window churn N     switches articles between "Online" and
//                             "Pausiert", N of them in each transaction as a
//                             bulk change does, with a checkpoint after each,
//                             until SIGTERM; writes "bereit" once the first
//                             transaction is committed and the number of
//                             committed ones at the end.
//   second_window add NAME    stores one article named NAME and ends.
//   second_window count NAME  writes how many articles are named NAME.
//   second_window hold        holds a read transaction from "bereit" until its
//                             standard input ends.
//   second_window import ID   imports the draft ID from the inbox as an
//                             article and writes "ok" or the error text.
//   second_window import-killed ID
//                             imports the draft ID and is killed once the
//                             article is stored, just before the draft's
//                             file would be deleted.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "desktop/store/inbox.hpp"
#include "desktop/store/store.hpp"

namespace {

using namespace quorvel;

volatile std::sig_atomic_t g_stop = 0;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "second_window: %s\n", why.c_str());
  std::exit(1);
}

template <class T>
T must(Result<T> r) {
  if (!r) die(r.error());
  return std::move(r).value();
}

void must_ok(const Status& s) {
  if (!s) die(s.error());
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Switches `batch` articles from `first` on (wrapping around) in one
// transaction; false when it did not commit.
bool switch_batch(AppState& state, const std::vector<std::string>& ids, std::size_t first, std::size_t batch) {
  DbGuard db = must(lock_db(state));
  sqlite::Connection& conn = *db;
  Status done = with_transaction(conn, [&]() -> Status {
    for (std::size_t i = 0; i < batch && i < ids.size(); ++i) {
      const std::string& id = ids[(first + i) % ids.size()];
      QV_TRY(Article article, get_article(conn, id));
      QV_TRY([[maybe_unused]] Article changed,
             apply_status_change(conn, id, article.input.status == "Online" ? "Pausiert" : "Online"));
    }
    return {};
  });
  (void)conn.exec("PRAGMA wal_checkpoint(PASSIVE)");
  return done.ok();
}

int churn(AppState& state, std::size_t batch) {
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  std::vector<std::string> ids;
  {
    DbGuard db = must(lock_db(state));
    auto stmt = must(db->prepare("SELECT id FROM articles ORDER BY id"));
    while (must(stmt.step())) ids.push_back(must(stmt.column_text(0)));
  }
  if (ids.empty()) die("no articles");
  std::uint64_t commits = 0;
  for (std::size_t first = 0; !g_stop; first += batch) {
    // A restore in the first window replaces the articles with the same ones
    // in one transaction, so a batch only ever waits for it.
    if (switch_batch(state, ids, first, batch) && ++commits == 1) say("bereit");
  }
  say(std::to_string(commits));
  return 0;
}

ArticleInput named(std::string name) {
  ArticleInput in;
  in.name = std::move(name);
  in.status = "Online";
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  AppState state(must(open_database()));
  if (mode == "churn" && argc == 3) return churn(state, std::stoul(argv[2]));
  if (mode == "add" && argc == 3) {
    must(create_article(state, named(argv[2])));
    return 0;
  }
  if (mode == "count" && argc == 3) {
    DbGuard db = must(lock_db(state));
    auto stmt = must(db->prepare("SELECT count(*) FROM articles WHERE json_extract(data,'$.name')=?1"));
    must_ok(stmt.bind_text(1, argv[2]));
    must(stmt.step());
    say(std::to_string(must(stmt.column_int64(0))));
    return 0;
  }
  if (mode == "hold" && argc == 2) {
    DbGuard db = must(lock_db(state));
    must_ok(db->exec("BEGIN"));
    must_ok(db->exec("SELECT count(*) FROM articles"));
    say("bereit");
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    must_ok(db->exec("ROLLBACK"));
    return 0;
  }
  if (mode == "import" && argc == 3) {
    auto saved = save_draft(state, argv[2]);
    say(saved ? "ok" : saved.error());
    return 0;
  }
  if (mode == "import-killed" && argc == 3) {
    DraftSteps killed;
    killed.unlink = [](const char*) {
      ::kill(::getpid(), SIGKILL);
      return -1;
    };
    auto saved = save_draft(state, argv[2], killed);
    say(saved ? "ok" : saved.error());
    return 0;
  }
  die("usage: second_window churn | add NAME | count NAME | hold | import ID | import-killed ID");
}
