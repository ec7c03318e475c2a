// The real program in a virtual display: WebKitWebDriver starts the test build
// kontavista_automated (the program with its WebDriver hook), and the test talks
// to the page over the W3C WebDriver protocol: the embedded page loads, the
// page's calls go through the real command channel into the database and are
// answered as JSON text, a failed call rejects with its text, and the window draws something. Also the failed
// starts: exit code 101 with the setup message on standard error.
//
// Runs under xvfb-run; every request and wait has its own time-out, since a
// refused session hangs rather than fails.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "common/json_value.hpp"
#include "desktop/shell/tests/window_session.hpp"
#include "desktop/store/sqlite.hpp"

namespace fs = std::filesystem;

namespace quorvel::shell {
namespace {

using webdriver::json_text;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    data_ = fs::temp_directory_path() / ("quorvel-window-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_);
  }
  void TearDown() override {
    window_.stop();
    fs::remove_all(data_);
  }

  void start_session() { ASSERT_TRUE(window_.start(data_)) << "WebKitWebDriver or the program did not come up"; }
  json::Value script(const std::string& body, bool async = false) { return window_.script(body, async); }
  json::Value call(const std::string& cmd, const std::string& args_json = "{}") { return window_.call(cmd, args_json); }

  // How many sampled pixels of a screenshot differ from its first pixel.
  int screenshot_variety() {
    const std::string b64 = window_.screenshot();
    if (b64.empty()) return 0;
    std::string png(b64.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(png.data()), png.size(), b64.data(), b64.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
      return 0;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), length, nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
    int differing = 0;
    if (image != nullptr) {
      EXPECT_GE(gdk_pixbuf_get_width(image), 700);
      const guchar* pixels = gdk_pixbuf_get_pixels(image);
      int stride = gdk_pixbuf_get_rowstride(image), channels = gdk_pixbuf_get_n_channels(image);
      for (int y = 0; y < gdk_pixbuf_get_height(image); y += 7)
        for (int x = 0; x < gdk_pixbuf_get_width(image); x += 7) {
          const guchar* p = pixels + y * stride + x * channels;
          if (p[0] != pixels[0] || p[1] != pixels[1] || p[2] != pixels[2]) ++differing;
        }
    }
    g_object_unref(loader);
    return differing;
  }

  fs::path data_;
  WindowSession window_;
};

TEST_F(WindowTest, ServesThePageAndAnswersItsCallsFromTheDatabase) {
  ASSERT_NO_FATAL_FAILURE(start_session());

  // The page comes from the embedded assets under the application's scheme.
  std::string state;
  for (int i = 0; i < 100; ++i) {
    json::Value v = script("return document.readyState + '|' + location.href + '|' + document.title;");
    state = v.is_string() ? v.as_string() : "";
    if (state.starts_with("complete|")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(state, "complete|quorvel://localhost/index.html|Quorvel");

  // Answers cross as JSON text, parsed in the page.
  json::Value loaded = call("load_data");
  ASSERT_TRUE(loaded.find("ok") && loaded.find("ok")->as_bool()) << json::to_compact(loaded);
  EXPECT_TRUE(loaded.find("text")->as_bool());
  EXPECT_TRUE(loaded.find("value")->is_object());

  // One action through the channel into the database, seen by the next load.
  json::Value inserted = call("insert_examples");
  ASSERT_TRUE(inserted.find("ok")->as_bool()) << json::to_compact(inserted);
  EXPECT_TRUE(inserted.find("text")->as_bool());
  EXPECT_TRUE(inserted.find("value")->is_null());
  json::Value reloaded = call("load_data");
  ASSERT_TRUE(reloaded.find("ok")->as_bool());
  EXPECT_NE(json::to_compact(*reloaded.find("value")), json::to_compact(*loaded.find("value")));
  EXPECT_TRUE(fs::exists(data_ / "Kontavista" / "data" / "kontavista.db"));

  // Text beyond ASCII comes back into the page unchanged, a character beyond
  // U+FFFF included.
  const std::string title = "K\xc3\xa4se \xe2\x80\x93 5 \xe2\x82\xac \xf0\x9f\x98\x80";
  json::Value saved = call("save_task", R"({"id":null,"input":{"title":)" + json_text(title) +
                                            R"(,"articleId":"","dueAt":"","note":""}})");
  ASSERT_TRUE(saved.find("ok")->as_bool()) << json::to_compact(saved);
  EXPECT_EQ(saved.find("value")->find("title")->as_string(), title);
  json::Value with_task = call("load_data");
  ASSERT_TRUE(with_task.find("ok")->as_bool());
  const json::Array& tasks = with_task.find("value")->find("tasks")->as_array();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].find("title")->as_string(), title);

  // A failed call rejects with an Error whose message is exactly the text.
  json::Value unknown = call("no_such_command");
  EXPECT_FALSE(unknown.find("ok")->as_bool());
  EXPECT_EQ(unknown.find("error")->as_string(), "Command no_such_command not found");
  EXPECT_TRUE(unknown.find("isError")->as_bool());

  // The core's update question goes the same way.
  json::Value configured = call("updater_configured");
  EXPECT_TRUE(configured.find("ok")->as_bool()) << json::to_compact(configured);
  EXPECT_TRUE(configured.find("text")->as_bool());
  EXPECT_TRUE(configured.find("value")->as_bool());

  // The window shows more than one colour once the page has painted (the
  // first frames after loading may still be only the background).
  script("const done = arguments[arguments.length - 1];"
         "document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));",
         true);
  int differing = 0;
  for (int attempt = 0; attempt < 20 && differing <= 50; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    differing = screenshot_variety();
  }
  EXPECT_GT(differing, 50) << "the screenshot is blank";
}

struct ProgramRun {
  int exit_code = -1;
  std::string error_output;
};

// Starts the program directly and waits at most 30 seconds for it to end. The
// test build ends a failed start without a dialog, so nothing waits for a click.
ProgramRun run_program(const std::vector<std::pair<std::string, std::string>>& env, const std::vector<std::string>& unset) {
  fs::path err = fs::temp_directory_path() / ("quorvel-stderr-" + std::to_string(::getpid()));
  pid_t child = ::fork();
  if (child == 0) {
    for (const auto& name : unset) ::unsetenv(name.c_str());
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    FILE* f = std::freopen(err.c_str(), "w", stderr);
    (void)f;
    ::execl(QUORVEL_PROGRAM, QUORVEL_PROGRAM, nullptr);
    ::_exit(127);
  }
  ProgramRun run;
  for (int i = 0; i < 300; ++i) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (run.exit_code == -1) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  FILE* f = std::fopen(err.c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while (f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) run.error_output.append(buffer, n);
  if (f) std::fclose(f);
  fs::remove(err);
  return run;
}

TEST_F(WindowTest, AFailedSetupEndsWithExitCode101AndItsMessage) {
  // A database from a newer version of the program stays untouched.
  fs::path db_dir = data_ / "Kontavista" / "data";
  fs::create_directories(db_dir);
  {
    auto conn = sqlite::Connection::open((db_dir / "kontavista.db").string(), 0x2 | 0x4);
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(conn->exec("CREATE TABLE keep(x); PRAGMA user_version = 3;").ok());
  }
  ProgramRun newer = run_program({{"LOCALAPPDATA", data_.string()}}, {});
  EXPECT_EQ(newer.exit_code, 101);
  EXPECT_NE(newer.error_output.find("Failed to setup app: error encountered during setup hook: "
                                    "Die Datenbank stammt aus einer neueren App-Version."),
            std::string::npos)
      << newer.error_output;
  EXPECT_FALSE(fs::exists(db_dir / "safety-backups"));

  ProgramRun unset = run_program({}, {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME"});
  EXPECT_EQ(unset.exit_code, 101);
  EXPECT_NE(unset.error_output.find("Failed to setup app: error encountered during setup hook: LOCALAPPDATA fehlt"),
            std::string::npos)
      << unset.error_output;
}

}  // namespace
}  // namespace quorvel::shell
