// Benchmark of the real window on a small and a large book: start-up until the
// overview shows its figures, the switch to the articles, a pasted search until
// its count shows, clearing it, an edit from Save until the list shows it, and
// the memory of the program with its web view processes while the articles are
// open; then, each from the overview, the switches to "Betriebsausgaben" and to
// "Aufgaben" until the screen shows its list and the book's count, an expense
// saved until the list and its count show it, and a task marked done until the
// figures "Erledigt" and "Offen" show it. Each figure is printed for both books
// with its ratio to the small one, then where a reload's time goes and the
// least an edit can take while every action reloads the whole book, and, on
// the large book, each switch against the switch to the articles (target: at
// most 1.5x) and the expense and the task against the article edit (at most
// 1.2x): screens and actions alike on the same book, so they should cost alike.
//
// Both books come in through the program's own restore: a book like the store
// bench's is written into a scratch database, exported as a backup file, and
// read back with the commands preview_import and confirm_import into a data
// folder of its own. The program's test build (the same program with the
// WebDriver hook) then runs under WebKitWebDriver (start the bench inside a
// display, e.g. xvfb-run), and every time is taken in the page from the action
// until the result has been drawn. The counts the page must show are read from
// the restored book in this process before each session, and what a session
// wrote (the expense, the task done) is taken back after it, so that every
// session starts from the same book.
//
// Arguments: --articles N (the large book, default 10000; the small one has
// 10), --runs R (median of R sessions per book, default 1), --window WxH (the
// window's outer size after the start-up, e.g. 700x600, its smallest, where
// the navigation lies in the menu, which is opened before each switch). Exits
// with 1 when a step fails or shows other counts than the book holds.
//
// Measured on the development machine (8 cores shared with other work;
// RelWithDebInfo, median of 5 sessions), 10 / 10,000 articles: start-up
// 1552 / 2542 ms (1.6x), Overview -> Articles 104 / 172 ms (1.7x), pasted
// search 57 / 100 ms (1.8x), clearing it 62 / 85 ms (1.4x), Save until the list
// shows the edit 153 / 923 ms (6.0x; 4.9x to 11x over other runs, as the small
// book's edit took 94 to 204 ms), memory 645 / 910 MB (1.4x). Of a reload on
// the large book, the answer takes 0.6 s into the page (the core 0.15-0.2 s of
// it, the rest is the web view copying the text into the page's process), and
// JSON.parse 0.15-0.2 s. Since every action reloads the whole book, an edit of
// the large book cannot take less than the small book's edit plus the core's
// load_data and the parse: 507 ms (3.3x) in the run above.
// The expenses and tasks figures, median of 3, 10 / 10,000 articles, against
// the large book's switch to the articles and its article edit: Overview ->
// Betriebsausgaben 84 / 115 ms (0.75x), Overview -> Aufgaben 82 / 123 ms
// (0.80x), an expense saved 89 / 740 ms (0.86x), a task done 72 / 691 ms
// (0.80x); at 700x600: 0.45x, 0.50x, 0.98x, 0.96x. While both lists drew every
// entry, in the same run: 2162 ms (8.75x), 708 ms (2.87x), 0.82x, 0.69x; at
// 700x600: 7.59x, 2.14x, 1.33x, 1.19x.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "common/json_value.hpp"
#include "common/json_writer.hpp"
#include "desktop/commands/dispatch.hpp"
#include "desktop/commands/scripted_dialogs.hpp"
#include "desktop/shell/tests/webdriver_http.hpp"
#include "desktop/store/backup.hpp"
#include "desktop/store/bench/book.hpp"
#include "desktop/store/bench/support.hpp"
#include "desktop/store/database.hpp"
#include "desktop/store/expenses.hpp"
#include "desktop/store/load_data.hpp"
#include "desktop/store/tasks.hpp"

namespace quorvel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using webdriver::json_text;

// ---------------------------------------------------------------- the books

// Writes the book into a scratch data folder and exports it as a backup file.
fs::path write_backup(const fs::path& temp, std::size_t articles) {
  fs::path scratch = temp / ("scratch-" + std::to_string(articles));
  fs::create_directories(scratch);
  setenv("LOCALAPPDATA", scratch.c_str(), 1);
  AppState state(must(open_database(), "open_database"));
  DbGuard db = must(lock_db(state), "lock_db");
  Status built = build_book(*db, book_of(articles));
  if (!built) die("build_book: " + built.error());
  fs::path file = temp / ("Sicherung-" + std::to_string(articles) + ".json");
  Status exported = export_snapshot(*db, file);
  if (!exported) die("export_snapshot: " + exported.error());
  return file;
}

// Restores the backup file into a fresh data folder through the commands the
// backups screen calls.
fs::path restore_book(const fs::path& temp, std::size_t articles, const fs::path& backup) {
  fs::path home = temp / ("home-" + std::to_string(articles));
  fs::create_directories(home);
  setenv("LOCALAPPDATA", home.c_str(), 1);
  AppState state(must(open_database(), "open_database"));
  ScriptedFileDialogs dialogs;
  dialogs.queue(backup);
  commands::Env env{&state, &dialogs};
  json::Value no_args = json::Value::object({});
  for (const char* name : {"preview_import", "confirm_import"}) {
    std::optional<commands::Answer> answer = commands::dispatch_command(env, commands::Call{name, no_args});
    if (!answer || !answer->ok) die(std::string(name) + ": " + (answer ? answer->text : "unknown command"));
  }
  return home;
}

// load_data with its answer text in the core, on the restored book: the
// median of five calls in this process, as the program's channel makes them.
double core_load_ms(const fs::path& home) {
  setenv("LOCALAPPDATA", home.c_str(), 1);
  AppState state(must(open_database(), "open_database"));
  ScriptedFileDialogs dialogs;
  commands::Env env{&state, &dialogs};
  commands::Call call{"load_data", json::Value::object({})};
  return median_ms(5, [&] {
    std::optional<commands::Answer> answer = commands::dispatch_command(env, call);
    if (!answer || !answer->ok) die("load_data: " + (answer ? answer->text : std::string("unknown command")));
  });
}

// What the screens of a book must show, read from the restored book itself so
// that the page is judged against what the book holds, not against what the
// book was meant to hold.
struct BookCounts {
  std::size_t articles = 0;
  std::size_t expenses = 0;
  std::size_t tasks = 0;
  std::size_t open_tasks = 0;
  std::size_t done_tasks = 0;
  std::set<std::string> expense_ids;
  std::set<std::string> open_task_ids;
};

BookCounts count_book(const fs::path& home) {
  setenv("LOCALAPPDATA", home.c_str(), 1);
  AppState state(must(open_database(), "open_database"));
  LoadDataResult data = must(load_data(state), "load_data");
  BookCounts c;
  c.articles = data.articles.size();
  c.expenses = data.expenses.size();
  c.tasks = data.tasks.size();
  for (const Expense& e : data.expenses) c.expense_ids.insert(e.id);
  for (const Task& t : data.tasks)
    if (t.completedAt.empty()) c.open_task_ids.insert(t.id);
  c.open_tasks = c.open_task_ids.size();
  c.done_tasks = c.tasks - c.open_tasks;
  return c;
}

// Takes back what a session wrote besides the article's new name: the tasks it
// marked done are opened again and the expenses it saved are deleted, so that
// the next session finds the same counts and still an open task to mark done.
void take_back_session(const fs::path& home, const BookCounts& before) {
  setenv("LOCALAPPDATA", home.c_str(), 1);
  AppState state(must(open_database(), "open_database"));
  LoadDataResult data = must(load_data(state), "load_data");
  for (const Expense& e : data.expenses)
    if (!before.expense_ids.contains(e.id)) must_ok(delete_expense(state, e.id), "delete_expense");
  for (const Task& t : data.tasks)
    if (!t.completedAt.empty() && before.open_task_ids.contains(t.id))
      must(complete_task(state, t.id, false), "complete_task");
}

// ---------------------------------------------------------------- WebDriver

using webdriver::http;
using webdriver::HttpAnswer;

// The longest a single step may take: the large book's slowest steps have
// taken minutes before.
constexpr long kStepTimeoutS = 900;

// One WebKitWebDriver with one session of the program on one data folder.
class Session {
 public:
  Session(const fs::path& home) {
    setenv("LOCALAPPDATA", home.c_str(), 1);
    webdriver::Driver started = webdriver::start_driver();
    driver_ = started.pid;
    base_ = started.base;
    if (!started.up) die("WebKitWebDriver did not answer");
  }
  ~Session() {
    if (!id_.empty()) http("DELETE", base_ + "/session/" + id_, "", 30);
    ::kill(driver_, SIGTERM);
    ::waitpid(driver_, nullptr, 0);
  }

  // Starts the program; answers when its window is there.
  void start(const char* program) {
    std::string caps = R"({"capabilities":{"alwaysMatch":{"webkitgtk:browserOptions":{"binary":)" +
                       json_text(program) + R"(,"args":[]}}}})";
    HttpAnswer created = http("POST", base_ + "/session", caps, 120);
    if (created.status != 200) die("no session: " + created.body);
    Result<json::Value> parsed = json::parse_value(created.body);
    if (!parsed) die("session answer: " + parsed.error());
    id_ = parsed->find("value")->find("sessionId")->as_string();
    std::string timeouts = R"({"script":)" + std::to_string(kStepTimeoutS * 1000) + "}";
    if (http("POST", base_ + "/session/" + id_ + "/timeouts", timeouts, 30).status != 200) die("no time-outs");
  }

  // The value a script returns; the async form calls its last argument.
  json::Value script(const std::string& body, bool async = false) {
    std::string payload = R"({"script":)" + json_text(body) + R"(,"args":[]})";
    HttpAnswer a = http("POST", base_ + "/session/" + id_ + (async ? "/execute/async" : "/execute/sync"), payload,
                        kStepTimeoutS + 30);
    Result<json::Value> parsed = json::parse_value(a.body);
    if (a.status != 200 || !parsed || parsed->find("value") == nullptr) die("script failed: " + a.body);
    return *parsed->find("value");
  }

  // Sets the window's outer size.
  void resize(int width, int height) {
    std::string rect = R"({"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) + "}";
    HttpAnswer a = http("POST", base_ + "/session/" + id_ + "/window/rect", rect, 30);
    if (a.status != 200) die("the window was not resized: " + a.body);
  }

  pid_t driver() const { return driver_; }

 private:
  std::string base_;
  std::string id_;
  pid_t driver_ = -1;
};

// Page-side helpers, put before every timed script: waiting for a condition
// and then for the frame that draws it.
constexpr const char* kHelpers = R"JS(
const done = arguments[arguments.length - 1];
const drawn = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
// A test that throws ends the step at once with its message instead of
// leaving it to the step's time-out.
const until = (test) => new Promise((resolve, reject) => {
  const check = () => {
    try {
      if (test()) resolve();
      else setTimeout(check, 2);
    } catch (e) {
      reject(e);
    }
  };
  check();
});
const count = () => (document.querySelector(".table-toolbar .result-count") || {}).textContent || "";
// In a narrow window the navigation lies in the closed menu: opened first, as
// the user would, and ready once the sidebar has slid in.
const menuReady = () => {
  const menu = document.querySelector("button.mobile-menu");
  if (!menu || getComputedStyle(menu).display === "none") return true;
  if (menu.getAttribute("aria-expanded") !== "true") menu.click();
  return document.querySelector(".sidebar").getBoundingClientRect().x === 0;
};
const navButton = (name) => [...document.querySelectorAll('nav[aria-label="Hauptnavigation"] button')]
  .find((b) => b.textContent.trim() === name);
const heading = () => ((document.querySelector("main h1") || {}).textContent || "").trim();
// The value of the screen's figure with this label, digits only, so that a
// thousands separator in the shown number does not matter.
const figure = (label) => {
  const metric = [...document.querySelectorAll(".metric")]
    .find((m) => ((m.querySelector(".metric-label") || {}).textContent || "").trim() === label);
  const value = metric && metric.querySelector(".metric-value");
  return value ? value.textContent.replace(/[^0-9]/g, "") : "";
};
const operationRows = () => [...document.querySelectorAll(".operation-list .operation-row")];
const setInput = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
const timed = async (act, test) => {
  const start = performance.now();
  act();
  await until(test);
  await drawn();
  return performance.now() - start;
};
)JS";

// Milliseconds that a timed script reports.
double timed_step(Session& s, const std::string& body) {
  json::Value v = s.script(std::string(kHelpers) + "(async () => {" + body + "})().then(done, (e) => done(String(e)));",
                           true);
  switch (v.type()) {
    case json::Value::Type::Float: return v.as_float();
    case json::Value::Type::Unsigned: return static_cast<double>(v.as_unsigned());
    default: die("step failed: " + json::to_compact(v));
  }
}

// Waits for a page condition without timing it.
void wait_for(Session& s, const std::string& test) {
  timed_step(s, "return timed(() => {}, () => " + test + ");");
}

// ---------------------------------------------------------------- memory

// Resident memory of the driver's descendants (the program and the web view's
// processes), in megabytes.
double descendants_rss_mb(pid_t root) {
  std::vector<pid_t> tree{root};
  bool grew = true;
  while (grew) {
    grew = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      pid_t pid = std::stoi(name);
      if (std::find(tree.begin(), tree.end(), pid) != tree.end()) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      std::getline(stat, line);
      std::size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      int parent = 0;
      char state = 0;
      if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
      if (std::find(tree.begin(), tree.end(), parent) != tree.end()) {
        tree.push_back(pid);
        grew = true;
      }
    }
  }
  double kb = 0;
  for (std::size_t i = 1; i < tree.size(); ++i) {  // the driver itself is no part of the program
    std::ifstream status("/proc/" + std::to_string(tree[i]) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with("VmRSS:")) kb += std::strtod(line.c_str() + 6, nullptr);
  }
  return kb / 1024.0;
}

// ---------------------------------------------------------------- one session

struct Figures {
  double startup_ms = 0;
  double to_articles_ms = 0;
  double search_ms = 0;
  double clear_ms = 0;
  double edit_ms = 0;
  double memory_mb = 0;
  // The screens of the expenses and the tasks, each reached from the overview,
  // and one change on each.
  double to_expenses_ms = 0;
  double to_tasks_ms = 0;
  double expense_save_ms = 0;
  double task_done_ms = 0;
  // Where a reload's time goes: load_data from the call until its answer text
  // is in the page, and parsing that text.
  double channel_ms = 0;
  double parse_ms = 0;
};

// Every figure, for picking them one by one; the assertion below fails when a
// member is added to Figures but not here.
constexpr double Figures::*kEveryFigure[] = {
    &Figures::startup_ms,      &Figures::to_articles_ms, &Figures::search_ms,      &Figures::clear_ms,
    &Figures::edit_ms,         &Figures::memory_mb,      &Figures::to_expenses_ms, &Figures::to_tasks_ms,
    &Figures::expense_save_ms, &Figures::task_done_ms,   &Figures::channel_ms,     &Figures::parse_ms};
static_assert(sizeof(Figures) == std::size(kEveryFigure) * sizeof(double), "a figure is missing in kEveryFigure");

// Clicks the navigation entry (the menu opened first, untimed, where the
// navigation lies in it) and answers the time until the screen is drawn.
double switch_to(Session& s, const char* name, const std::string& shown) {
  wait_for(s, "menuReady()");
  return timed_step(s, "return timed(() => navButton(" + json_text(name) + ").click(), () => " + shown + ");");
}

// The same, for a screen reached on the way to a timed step.
void open_screen(Session& s, const char* name, const std::string& shown) { switch_to(s, name, shown); }

// The overview with its figures: where every timed switch starts.
constexpr const char* kOverviewShown = "!!document.querySelector('.overview-page .metric-value')";

// A screen of the expenses or the tasks has drawn its list: its heading, at
// least one row, and the figure with the count the book holds.
std::string operations_shown(const char* title, const char* label, std::size_t n) {
  return "heading() === " + json_text(title) + " && operationRows().length > 0 && figure(" + json_text(label) +
         ") === " + json_text(std::to_string(n));
}

Figures measure(const fs::path& home, std::size_t articles, int run, const BookCounts& book, int width, int height) {
  Figures f;
  Session s(home);
  auto start = Clock::now();
  s.start(QUORVEL_PROGRAM);
  // Start-up: polled from here, since the page itself starts only on the way.
  for (;;) {
    json::Value shown = s.script("return document.querySelectorAll('.overview-page .metric-value').length > 0;");
    if (shown.type() == json::Value::Type::Bool && shown.as_bool()) break;
    if (Clock::now() - start > std::chrono::seconds(kStepTimeoutS)) die("the overview never showed its figures");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  wait_for(s, "true");  // the frame that draws the figures
  f.startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (width > 0) {
    s.resize(width, height);
    wait_for(s, "innerWidth <= " + std::to_string(width) + " && innerHeight <= " + std::to_string(height));
  }

  // From the overview that the start-up ended on, as the later switches.
  const std::string total = std::to_string(articles) + " Treffer";
  f.to_articles_ms = switch_to(
      s, "Artikel", "count() === " + json_text(total) + " && document.querySelector('.article-table tbody tr')");

  // The store bench's book numbers its SKUs from KV-100000: one hit in any book.
  f.search_ms = timed_step(
      s, "const box = document.querySelector('input[aria-label=\"Artikel suchen\"]');"
         "return timed(() => setInput(box, 'KV-100007'), () => count() === '1 Treffer');");
  f.clear_ms = timed_step(
      s, "return timed(() => document.querySelector('button[aria-label=\"Suche löschen\"]').click(),"
         "() => count() === " + json_text(total) + ");");

  // The edit: the first row's drawer, Bearbeiten, a new name; timed from Save.
  std::string name = "Bearbeitet im Lauf " + std::to_string(run);
  wait_for(s, "(document.querySelector('.article-table tbody tr').click(), true)");
  wait_for(s, "(() => { const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === "
              "'Bearbeiten'); if (b) b.click(); return !!b; })()");
  wait_for(s, "!!document.querySelector('[role=\"dialog\"][aria-label=\"Artikel bearbeiten\"], "
              "[role=\"dialog\"][aria-labelledby]') && !![...document.querySelectorAll('label')]"
              ".find((l) => l.textContent.trim() === 'Name')");
  f.edit_ms = timed_step(
      s, "const label = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'Name');"
         "setInput(document.getElementById(label.htmlFor), " + json_text(name) + ");"
         "await drawn();"
         "const save = [...document.querySelectorAll('button[type=\"submit\"]')]"
         ".find((b) => b.textContent.trim() === 'Änderungen speichern');"
         "return timed(() => save.click(), () => [...document.querySelectorAll('.article-table tbody tr')]"
         ".some((r) => r.textContent.includes(" + json_text(name) + ")) && count() === " + json_text(total) + ");");

  f.memory_mb = descendants_rss_mb(s.driver());

  json::Value reload = s.script(
      "const done = arguments[arguments.length - 1];"
      "const start = performance.now();"
      "window.webkit.messageHandlers.quorvel.postMessage({cmd: 'load_data', args: {}}).then((text) => {"
      "  const arrived = performance.now();"
      "  const articles = JSON.parse(text).articles.length;"
      "  done([arrived - start, performance.now() - arrived, articles]);"
      "}, (e) => done(String(e)));",
      true);
  if (!reload.is_array() || reload.as_array().size() != 3) die("load_data failed: " + json::to_compact(reload));
  auto number = [](const json::Value& v) {
    return v.type() == json::Value::Type::Float ? v.as_float() : static_cast<double>(v.as_unsigned());
  };
  f.channel_ms = number(reload.as_array()[0]);
  f.parse_ms = number(reload.as_array()[1]);
  if (number(reload.as_array()[2]) != static_cast<double>(articles)) die("load_data answered another book");

  // The two switches first, before the book changes, each from the overview
  // as the switch to the articles above.
  const std::string expenses_shown = operations_shown("Betriebsausgaben", "Einträge", book.expenses);
  const std::string tasks_shown = operations_shown("Aufgaben", "Offen", book.open_tasks);
  open_screen(s, "Übersicht", kOverviewShown);
  f.to_expenses_ms = switch_to(s, "Betriebsausgaben", expenses_shown);
  open_screen(s, "Übersicht", kOverviewShown);
  f.to_tasks_ms = switch_to(s, "Aufgaben", tasks_shown);

  // An expense: the form opened from the heading and filled in untimed; timed
  // from Speichern until the form is gone, the count has grown by one and the
  // new row is drawn (a new expense bears today's date, and the list shows the
  // latest first). A form error ends the step instead of waiting for it.
  std::string title = "Gemessen im Lauf " + std::to_string(run);
  open_screen(s, "Betriebsausgaben", expenses_shown);
  wait_for(s, "(() => { const b = [...document.querySelectorAll('main .page-heading button')]"
              ".find((x) => x.textContent.trim() === 'Ausgabe erfassen'); if (b) b.click(); return !!b; })()");
  wait_for(s, "!!document.querySelector('form.operation-form #expense-title') && "
              "!!document.querySelector('form.operation-form #expense-amount')");
  f.expense_save_ms = timed_step(
      s, "setInput(document.getElementById('expense-title'), " + json_text(title) + ");"
         "setInput(document.getElementById('expense-amount'), '12,34');"
         "await drawn();"
         "const save = document.querySelector('form.operation-form button[type=\"submit\"]');"
         "if (!save || save.textContent.trim() !== 'Speichern' || save.disabled) return 'no Speichern to press';"
         "return timed(() => save.click(), () => {"
         "  const error = document.querySelector('form.operation-form .field-error');"
         "  if (error) throw new Error('the expense form refused: ' + error.textContent);"
         "  return !document.querySelector('form.operation-form') && figure('Einträge') === " +
         json_text(std::to_string(book.expenses + 1)) + " && operationRows().some((r) => r.textContent.includes(" +
         json_text(title) + "));"
         "});");

  // A task: the first open one's toggle, once it takes clicks (the screen
  // disables it while an action runs); timed until both figures moved by one.
  open_screen(s, "Aufgaben", tasks_shown);
  const char* first_toggle = "document.querySelector('.operation-list .operation-row .operation-toggle')";
  wait_for(s, std::string("(() => { const t = ") + first_toggle +
                  "; return !!t && !t.disabled && t.getAttribute('aria-label') === 'Als erledigt markieren'; })()");
  f.task_done_ms = timed_step(
      s, std::string("const toggle = ") + first_toggle + ";"
         "return timed(() => toggle.click(), () => figure('Erledigt') === " +
         json_text(std::to_string(book.done_tasks + 1)) + " && figure('Offen') === " +
         json_text(std::to_string(book.open_tasks - 1)) + ");");
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Figures median_of(const std::vector<Figures>& runs) {
  Figures m;
  for (double Figures::*member : kEveryFigure) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.*member);
    m.*member = median(v);
  }
  return m;
}

struct Options {
  std::size_t articles = 10'000;
  int runs = 1;
  // The window's outer size after the start-up; 0 keeps the program's own.
  int width = 0;
  int height = 0;
};

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--window" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 300 || o.height < 300)
        die("--window takes a size such as 700x600");
    } else if (!read_size_option(argc, argv, i, o.articles, o.runs, 100)) {
      die("usage: window_bench [--articles N] [--runs R] [--window WxH]");
    }
  }
  return o;
}

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) {
  quorvel::bench::program_name = "window_bench";
  using namespace quorvel::bench;
  Options options = parse_options(argc, argv);
  if (std::getenv("DISPLAY") == nullptr) die("no display: run it inside one, e.g. xvfb-run -a window_bench");
  curl_global_init(CURL_GLOBAL_DEFAULT);

  std::string pattern = (fs::temp_directory_path() / "quorvel-window-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) die("no temporary folder");
  fs::path temp = pattern;

  const std::size_t sizes[] = {10, options.articles};
  Figures figures[2];
  double core_ms[2] = {0, 0};
  for (int b = 0; b < 2; ++b) {
    std::size_t articles = sizes[b];
    auto start = Clock::now();
    fs::path home = restore_book(temp, articles, write_backup(temp, articles));
    double restore_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The restored book must carry the book's expenses and tasks, and an open
    // task for the task step.
    BookCounts book = count_book(home);
    BookSize meant = book_of(articles);
    if (book.articles != meant.articles || book.expenses != meant.expenses || book.tasks != meant.tasks)
      die("the restored book of " + std::to_string(articles) + " articles holds " + std::to_string(book.articles) +
          " articles, " + std::to_string(book.expenses) + " expenses and " + std::to_string(book.tasks) +
          " tasks instead of " + std::to_string(meant.articles) + ", " + std::to_string(meant.expenses) + " and " +
          std::to_string(meant.tasks));
    if (book.open_tasks == 0) die("the book of " + std::to_string(articles) + " articles has no open task");
    std::printf("Book of %zu articles, %zu expenses, %zu task%s (%zu open) restored from its backup in %.0f ms\n",
                book.articles, book.expenses, book.tasks, book.tasks == 1 ? "" : "s", book.open_tasks, restore_ms);
    std::fflush(stdout);
    core_ms[b] = core_load_ms(home);
    std::vector<Figures> runs;
    for (int r = 0; r < options.runs; ++r) {
      BookCounts before = count_book(home);
      runs.push_back(measure(home, articles, r, before, options.width, options.height));
      take_back_session(home, before);
    }
    figures[b] = median_of(runs);
  }

  std::printf("\nThe window%s, median of %d session(s) per book\n",
              options.width > 0 ? (" at " + std::to_string(options.width) + "x" + std::to_string(options.height)).c_str()
                                : "",
              options.runs);
  std::printf("  %-52s %12s %12s %8s\n", "", (std::to_string(sizes[0]) + " art.").c_str(),
              (std::to_string(sizes[1]) + " art.").c_str(), "ratio");
  auto line = [](const char* what, double small, double large, const char* unit = "ms") {
    std::printf("  %-52s %9.1f %-2s %9.1f %-2s %7.1fx\n", what, small, unit, large, unit, large / small);
  };
  auto row = [&](const char* what, double Figures::*m, const char* unit) {
    line(what, figures[0].*m, figures[1].*m, unit);
  };
  row("start-up until the overview shows its figures", &Figures::startup_ms, "ms");
  row("Overview -> Articles", &Figures::to_articles_ms, "ms");
  row("paste a search until the count shows", &Figures::search_ms, "ms");
  row("clear the search", &Figures::clear_ms, "ms");
  row("edit one article: Save until the list shows it", &Figures::edit_ms, "ms");
  row("memory (RSS), program and web view, Articles open", &Figures::memory_mb, "MB");
  row("Overview -> Betriebsausgaben", &Figures::to_expenses_ms, "ms");
  row("Overview -> Aufgaben", &Figures::to_tasks_ms, "ms");
  row("save an expense: Speichern until the list shows it", &Figures::expense_save_ms, "ms");
  row("mark a task done until its figures show it", &Figures::task_done_ms, "ms");
  std::printf("  where a reload goes:\n");
  row("  load_data until its answer text is in the page", &Figures::channel_ms, "ms");
  row("  JSON.parse of the answer in the page", &Figures::parse_ms, "ms");
  line("  load_data with its answer in the core alone", core_ms[0], core_ms[1]);
  // Every action reloads the whole book, so no edit of the large book can take
  // less than the small book's edit plus the core's load_data and the parse of
  // its answer, even if the answer crossed into the page for free.
  line("least an edit can take while it reloads the book", figures[0].edit_ms,
       figures[0].edit_ms + core_ms[1] + figures[1].parse_ms);

  // On the large book, its other screens and changes against the articles'
  // own: the same book behind each, so none should cost much more.
  const Figures& large = figures[1];
  std::printf("\nOn the book of %zu articles, against its own switch to the articles and article edit\n", sizes[1]);
  auto against = [](const char* what, double ratio, double target) {
    std::printf("  ratio %s: %.2fx (target: at most %.1fx) %s\n", what, ratio, target,
                ratio <= target ? "met" : "MISSED");
  };
  against("Overview -> Betriebsausgaben / Overview -> Articles", large.to_expenses_ms / large.to_articles_ms, 1.5);
  against("Overview -> Aufgaben / Overview -> Articles", large.to_tasks_ms / large.to_articles_ms, 1.5);
  against("expense saved / article edit", large.expense_save_ms / large.edit_ms, 1.2);
  against("task marked done / article edit", large.task_done_ms / large.edit_ms, 1.2);

  std::error_code ec;
  fs::remove_all(temp, ec);
  return 0;
}
