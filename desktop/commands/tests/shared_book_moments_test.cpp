// Commands that read the book while another copy of the program writes it:
// real kontavista-invoke processes on one data folder. A read sees one moment
// of the book, and a command that writes from what it read leaves no change
// of the other process undone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/ids.hpp"
#include "common/json_value.hpp"
#include "desktop/commands/tests/answers.hpp"
#include "desktop/records/records.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::answered;
using testing::answered_id;
using testing::call;
using testing::create_call;
using testing::Driver;
using testing::TempFolder;

fs::path database_of(const TempFolder& root) { return root.path() / "Kontavista" / "data" / "kontavista.db"; }

// A connection of the test's own on the book, beside the programs'.
class RawBook {
 public:
  explicit RawBook(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << file << ": " << sqlite3_errmsg(db_);
    }
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawBook() { sqlite3_close(db_); }
  RawBook(const RawBook&) = delete;
  RawBook& operator=(const RawBook&) = delete;

  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
    sqlite3_free(err);
  }

  // The text columns of the first row of `sql` (one parameter, ?1 = `id`);
  // empty when there is no row.
  std::vector<std::string> row(const char* sql, const std::string& id) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
      }
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Sends `x` to one process and `y` to the other (`y` first when `y_first`)
// while the write lock is held elsewhere, so that both commands are under way
// at once and meet at the lock; then lets them go and answers the replies to
// `x` and `y`. Which of the two gets the lock first is left to chance.
std::pair<std::string, std::string> race(const fs::path& book, Driver& dx, const std::string& x, Driver& dy,
                                         const std::string& y, bool y_first) {
  RawBook holder(book);
  holder.exec("BEGIN IMMEDIATE");
  for (bool send_y : {y_first, !y_first}) {
    if (send_y) dy.send(y);
    else dx.send(x);
    std::this_thread::sleep_for(50ms);
  }
  holder.exec("ROLLBACK");
  std::string x_answer = dx.read_line();
  return {x_answer, dy.read_line()};
}

std::string member(const json::Value& v, const char* name) {
  const json::Value* m = v.find(name);
  return m && m->is_string() ? m->as_string() : "<" + std::string(name) + " fehlt>";
}

// A backup of `articles` articles, each with its one "Erfasst" entry, and of
// the given settings.
std::string backup_bytes(std::size_t articles, const Settings& settings) {
  Snapshot s;
  s.formatVersion = 2;
  s.exportedAt = "2026-11-30T09:00:00+00:00";
  for (std::size_t i = 0; i < articles; ++i) {
    Article a;
    a.id = new_id();
    a.input.name = "Bestand " + std::to_string(i);
    a.input.platform = "Vinted";
    a.input.status = "Im Bestand";
    a.input.askingPriceCents = 1500;
    a.createdAt = a.updatedAt = "2026-11-01T08:00:00+00:00";
    s.history.push_back(HistoryEvent{new_id(), a.id, "Erfasst", a.input.name, a.createdAt});
    s.articles.push_back(std::move(a));
  }
  s.settings = settings;
  return serialize_snapshot_pretty(s);
}

Settings plain_settings() {
  Settings s;
  s.usageType = "Gelegentlich";
  s.dashboardModules = {"Gewinn", "Bestand", "Monatsansicht"};
  return s;
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Restores `backup` through `d`; the preview's answer when it is refused.
std::string restore(Driver& d, const fs::path& backup) {
  d.send(R"({"dialog":")" + backup.string() + R"("})");
  std::string preview = d.call(call("preview_import"));
  if (!answered(preview)) return preview;
  std::string copy = d.call(call("confirm_import"));
  return answered(copy) ? "" : copy;
}

std::string view_call(const std::string& name) {
  return call("save_view", R"({"view":{"id":"","name":")" + name +
                               R"(","query":"","status":"Alle Status","platform":"Alle Plattformen",)"
                               R"("category":"Alle Kategorien","period":"Jeder Zeitraum","sort":"Name A–Z"}})");
}

// Every backup written while the other process keeps creating articles holds
// one moment of the book: each article with its history entry, none without,
// so the restore accepts it. The same holds for what load_data answers.
TEST(OneBookTwoProcesses, BackupsExportedWhileArticlesAreCreatedAllRestore) {
  TempFolder root;
  Driver exporter(root.path());
  // A book of some size, so that reading it takes a while.
  const fs::path seed = root.path() / "bestand.json";
  write_file(seed, backup_bytes(1000, plain_settings()));
  ASSERT_EQ(restore(exporter, seed), "");

  Driver creator(root.path());
  std::vector<std::string> refused;
  // Stopped and joined however the test ends. The number of creates is
  // bounded so that the book, and with it each export, stays small.
  std::jthread creating([&](std::stop_token stop) {
    for (int i = 0; i < 2000 && !stop.stop_requested(); ++i) {
      std::string answer = creator.call(create_call("Neu " + std::to_string(i)));
      if (answered_id(answer).empty()) refused.push_back(answer);
    }
  });
  const fs::path backup = root.path() / "sicherung.json";
  std::set<std::uint64_t> sizes;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    exporter.send(R"({"dialog":")" + backup.string() + R"("})");
    ASSERT_EQ(exporter.call(call("export_file", R"({"kind":"json"})")), R"({"ok":")" + backup.string() + R"("})");
    exporter.send(R"({"dialog":")" + backup.string() + R"("})");
    std::string preview = exporter.call(call("preview_import"));
    auto counts = answered(preview);
    ASSERT_TRUE(counts) << preview;
    std::uint64_t articles = counts->find("articles")->as_unsigned();
    EXPECT_EQ(counts->find("history")->as_unsigned(), articles) << "history entries and articles of two moments";
    sizes.insert(articles);
    // The whole data set that the page shows is of one moment as well.
    auto loaded = answered(exporter.call(call("load_data")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->find("history")->as_array().size(), loaded->find("articles")->as_array().size())
        << "load_data read history entries and articles of two moments";
  }
  creating.request_stop();
  creating.join();
  EXPECT_EQ(refused, std::vector<std::string>{});
  EXPECT_GT(sizes.size(), 5u) << "the book hardly grew during the exports";
}

// Two processes each saving views as fast as they can: every view that was
// answered as saved is stored.
TEST(OneBookTwoProcesses, ViewsSavedByTwoProcessesAtOnceAreAllKept) {
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE(trial);
    TempFolder root;
    Driver first(root.path());
    Driver second(root.path());
    std::set<std::string> saved[2];
    std::vector<std::string> refused[2];
    auto save_nine = [&](Driver& d, int who) {
      for (int i = 0; i < 9; ++i) {
        std::string answer = d.call(view_call("Ansicht " + std::to_string(who) + "." + std::to_string(i)));
        auto settings = answered(answer);
        if (!settings) {
          refused[who].push_back(answer);
          continue;
        }
        // The new view is the last one of the answered settings.
        saved[who].insert(member(settings->find("savedViews")->as_array().back(), "id"));
      }
    };
    std::jthread other([&] { save_nine(second, 1); });
    save_nine(first, 0);
    other.join();

    auto loaded = answered(first.call(call("load_data")));
    ASSERT_TRUE(loaded);
    std::set<std::string> kept;
    for (const json::Value& v : loaded->find("settings")->find("savedViews")->as_array()) kept.insert(member(v, "id"));
    for (int who : {0, 1}) {
      EXPECT_EQ(refused[who], std::vector<std::string>{});
      EXPECT_EQ(saved[who].size(), 9u);
      for (const std::string& id : saved[who]) EXPECT_TRUE(kept.contains(id)) << "view " << id << " lost";
    }
    EXPECT_EQ(kept.size(), 18u);
  }
}

// A restore replaces the settings while the other process keeps running
// settings commands that write the whole value back: once the restore has
// answered, the restored settings stay, with at most the view that the other
// process saved after it.
TEST(OneBookTwoProcesses, ARestoreKeepsItsSettingsBesideSettingsCommandsOfAnotherProcess) {
  TempFolder root;
  Driver restorer(root.path());
  Driver other(root.path());
  Settings restored = plain_settings();
  restored.onboarded = true;
  restored.usageType = "Regelmäßig";
  restored.platforms = {"Aus der Sicherung"};
  restored.backupFolder = "/sicherungen";
  restored.savedViews.push_back(SavedView{"3f1c9a52-7d1e-4b8a-9c0e-2f5d6b7a8c9d", "Gesichert", "", "Alle Status",
                                          "Alle Plattformen", "Alle Kategorien", "Jeder Zeitraum", "Name A–Z"});
  const fs::path backup = root.path() / "einstellungen.json";
  write_file(backup, backup_bytes(500, restored));
  auto expected = json::parse_value(serialize_settings(restored));
  ASSERT_TRUE(expected.ok());

  // The other process cycles through settings commands, each of which reads
  // the settings and writes them back.
  std::atomic<int> done{0};
  std::vector<std::string> refused;
  std::jthread cycling([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      std::string saved = other.call(view_call("Zwischenansicht"));
      std::string id = answered(saved) ? member(answered(saved)->find("savedViews")->as_array().back(), "id") : "";
      for (const std::string& answer :
           {saved, other.call(call("delete_view", R"({"id":")" + id + R"("})")),
            other.call(call("delete_view", R"({"id":"keine"})"))}) {
        if (!answered(answer)) refused.push_back(answer);
      }
      ++done;
    }
  });
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    ASSERT_TRUE(answered(restorer.call(call(
        "update_settings",
        R"({"patch":{"onboarded":false,"usageType":"Gelegentlich","platforms":["Vorher"],"dashboardModules":[],"backupFolder":""}})"))));
    ASSERT_EQ(restore(restorer, backup), "");
    // Two whole cycles of the other process after the restore.
    int mark = done;
    for (auto until = std::chrono::steady_clock::now() + 20s; done < mark + 2;) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the other process stopped answering";
      std::this_thread::sleep_for(1ms);
    }
    auto loaded = answered(restorer.call(call("load_data")));
    ASSERT_TRUE(loaded);
    json::Value settings = *loaded->find("settings");
    // Leave out a view that the other process saved after the restore.
    json::Array views;
    for (const json::Value& v : settings.find("savedViews")->as_array()) {
      if (member(v, "name") != "Zwischenansicht") views.push_back(v);
    }
    json::Object members = settings.as_object();
    for (auto& [name, value] : members) {
      if (name == "savedViews") value = json::Value(views);
    }
    EXPECT_EQ(json::Value::object(members), *expected);
  }
  cycling.request_stop();
  cycling.join();
  EXPECT_EQ(refused, std::vector<std::string>{});
}

// An expense edited in one process while the other deletes it: either the
// edit comes first and the delete removes the edited expense, or the delete
// comes first and the edit answers that the expense is gone. It never comes
// back.
TEST(OneBookTwoProcesses, AnExpenseEditRacingItsDeletionEndsAsOneOrderOfTheTwo) {
  TempFolder root;
  Driver editor(root.path());
  Driver deleter(root.path());
  // Answered once the process has opened, and so made, the book.
  ASSERT_TRUE(answered(editor.call(call("load_data"))));
  RawBook book(database_of(root));
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    std::string id = answered_id(editor.call(
        call("save_expense", R"({"input":{"title":"Porto","category":"Material","amountCents":250,)"
                             R"("incurredAt":"2026-03-01","note":""}})")));
    ASSERT_FALSE(id.empty());
    const std::string edit = call("save_expense", R"({"id":")" + id +
                                                      R"(","input":{"title":"Porto geändert","category":"Material",)"
                                                      R"("amountCents":300,"incurredAt":"2026-03-02","note":""}})");
    const std::string remove = call("delete_expense", R"({"id":")" + id + R"("})");
    // Each of the two goes out first in half the trials.
    auto [edited, deleted] = race(database_of(root), editor, edit, deleter, remove, trial % 2 == 1);
    EXPECT_EQ(deleted, R"({"ok":null})");
    if (!answered(edited)) {
      EXPECT_EQ(edited, R"({"err":"Ausgabe nicht gefunden"})");
    }
    EXPECT_EQ(book.row("SELECT data FROM expenses WHERE id=?1", id), std::vector<std::string>{})
        << "the deleted expense came back (edit answered " << edited << ")";
  }
}

// A task edited in one process while the other completes it: the outcome is
// the one of completing after the edit or of editing after the completion,
// and the stored text and its columns tell the same.
TEST(OneBookTwoProcesses, ATaskEditRacingItsCompletionEndsAsOneOrderOfTheTwo) {
  TempFolder root;
  Driver editor(root.path());
  Driver completer(root.path());
  // Answered once the process has opened, and so made, the book.
  ASSERT_TRUE(answered(editor.call(call("load_data"))));
  RawBook book(database_of(root));
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    std::string id = answered_id(
        editor.call(call("save_task", R"({"input":{"title":"Alt","articleId":"","dueAt":"2026-04-01","note":""}})")));
    ASSERT_FALSE(id.empty());
    const std::string edit =
        call("save_task", R"({"id":")" + id + R"(","input":{"title":"Neu","articleId":"","dueAt":"2026-05-01","note":""}})");
    const std::string complete = call("complete_task", R"({"id":")" + id + R"(","completed":true})");
    auto [edit_answer, complete_answer] =
        race(database_of(root), editor, edit, completer, complete, trial % 2 == 1);
    auto edited = answered(edit_answer);
    auto completed = answered(complete_answer);
    ASSERT_TRUE(edited) << edit_answer;
    ASSERT_TRUE(completed) << complete_answer;

    std::vector<std::string> stored = book.row("SELECT data,completed_at,due_at FROM tasks WHERE id=?1", id);
    ASSERT_EQ(stored.size(), 3u);
    auto task = json::parse_value(stored[0]);
    ASSERT_TRUE(task.ok());
    EXPECT_EQ(member(*task, "completedAt"), stored[1]) << "text and column disagree whether the task is done";
    EXPECT_EQ(member(*task, "dueAt"), stored[2]);

    bool edit_then_complete = member(*edited, "completedAt").empty() && member(*completed, "title") == "Neu" &&
                              *task == *completed;
    bool complete_then_edit = member(*completed, "title") == "Alt" &&
                              member(*edited, "completedAt") == member(*completed, "completedAt") && *task == *edited;
    EXPECT_TRUE(edit_then_complete || complete_then_edit)
        << "edit " << edit_answer << "\ncomplete " << complete_answer << "\nstored " << stored[0];
  }
}

}  // namespace
}  // namespace quorvel
