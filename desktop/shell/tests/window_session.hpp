// One WebKitWebDriver session of the test build (kontavista_automated) on a
// data folder of its own, for the window tests: scripts in the page, the
// page's command channel, and WebDriver's key and pointer actions, which reach
// the page as the engine's own events (Shift+Tab as WebKitGTK names it).
//
// Every request has its own time-out, since a refused session hangs rather
// than fails.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/json_value.hpp"
#include "desktop/shell/tests/webdriver_http.hpp"

namespace quorvel::shell {

// WebDriver's key values (W3C WebDriver, "Keyboard actions").
inline constexpr const char* kTab = "\xee\x80\x84";     // U+E004
inline constexpr const char* kEnter = "\xee\x80\x87";   // U+E007
inline constexpr const char* kEscape = "\xee\x80\x8c";  // U+E00C
inline constexpr const char* kSpace = "\xee\x80\x8d";   // U+E00D
inline constexpr const char* kShift = "\xee\x80\x88";   // U+E008

class WindowSession {
 public:
  WindowSession() = default;
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;
  ~WindowSession() { stop(); }

  // Starts the driver and the program on `data` (LOCALAPPDATA); false when
  // either did not come up.
  bool start(const std::filesystem::path& data) {
    ::setenv("LOCALAPPDATA", data.c_str(), 1);
    webdriver::Driver started = webdriver::start_driver();
    driver_ = started.pid;
    base_ = started.base;
    if (!started.up) return false;
    std::string caps = R"({"capabilities":{"alwaysMatch":{"webkitgtk:browserOptions":{"binary":)" +
                       webdriver::json_text(QUORVEL_PROGRAM) + R"(,"args":[]}}}})";
    webdriver::HttpAnswer created = webdriver::http("POST", base_ + "/session", caps, 60);
    if (created.status != 200) return false;
    Result<json::Value> parsed = json::parse_value(created.body);
    if (!parsed || parsed->find("value") == nullptr) return false;
    session_ = parsed->find("value")->find("sessionId")->as_string();
    return true;
  }

  void stop() {
    if (!session_.empty()) webdriver::http("DELETE", base_ + "/session/" + session_, "", 20);
    session_.clear();
    if (driver_ > 0) {
      ::kill(driver_, SIGTERM);
      ::waitpid(driver_, nullptr, 0);
      driver_ = -1;
    }
  }

  // The value a script returns (the async form calls its last argument); a
  // script the page could not run fails the test.
  json::Value script(const std::string& body, bool async = false) {
    webdriver::HttpAnswer a = run(body, async);
    EXPECT_EQ(a.status, 200) << a.body;
    return value_of(a);
  }

  // The text a script returns, or "" when it returns anything else.
  std::string text(const std::string& body) {
    json::Value v = script(body);
    return v.is_string() ? v.as_string() : "";
  }

  // Polls `condition` (a script expression) every 50 ms for up to `timeout_ms`;
  // true once it held. A poll that meets the page while it reloads counts as
  // not yet.
  bool wait_for(const std::string& condition, int timeout_ms = 5000) {
    for (int waited = 0; waited <= timeout_ms; waited += 50) {
      json::Value v = value_of(run("return String(Boolean(" + condition + "));", false));
      if (v.is_string() && v.as_string() == "true") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Calls a command through the page's channel: {ok, text, value} (the answer
  // text and what it parses to) or {ok:false, error, isError}.
  json::Value call(const std::string& cmd, const std::string& args_json = "{}") {
    return script(
        "const done = arguments[arguments.length - 1];"
        "window.webkit.messageHandlers.quorvel.postMessage({cmd: " + webdriver::json_text(cmd) + ", args: " + args_json + "})"
        ".then(v => done({ok: true, text: typeof v === 'string', value: typeof v === 'string' ? JSON.parse(v) : v}),"
        "      e => done({ok: false, error: (e instanceof Error) ? e.message : e, isError: e instanceof Error}));",
        true);
  }

  // Presses `key` (a WebDriver key value), with Shift held when `shift`.
  void press(const std::string& key, bool shift = false) {
    std::string steps;
    auto step = [&](const char* type, const std::string& value) {
      if (!steps.empty()) steps += ",";
      steps += R"({"type":")" + std::string(type) + R"(","value":)" + webdriver::json_text(value) + "}";
    };
    if (shift) step("keyDown", kShift);
    step("keyDown", key);
    step("keyUp", key);
    if (shift) step("keyUp", kShift);
    perform(R"({"type":"key","id":"keyboard","actions":[)" + steps + "]}");
  }

  // A press of the mouse's main button at (x, y) of the page.
  void click_at(int x, int y) {
    perform(R"({"type":"pointer","id":"mouse","parameters":{"pointerType":"mouse"},"actions":[)"
            R"({"type":"pointerMove","duration":0,"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) +
            R"(},{"type":"pointerDown","button":0},{"type":"pointerUp","button":0}]})");
  }

  // The window's screenshot as base64 PNG, or "" when none came.
  std::string screenshot() {
    webdriver::HttpAnswer shot = request("GET", "/screenshot");
    EXPECT_EQ(shot.status, 200);
    Result<json::Value> parsed = json::parse_value(shot.body);
    if (!parsed || parsed->find("value") == nullptr || !parsed->find("value")->is_string()) return "";
    return parsed->find("value")->as_string();
  }

  // Sets the window's outer size.
  void resize(int width, int height) {
    webdriver::HttpAnswer a = request(
        "POST", "/window/rect", R"({"width":)" + std::to_string(width) + R"(,"height":)" + std::to_string(height) + "}");
    EXPECT_EQ(a.status, 200) << a.body;
  }

 private:
  webdriver::HttpAnswer run(const std::string& body, bool async) {
    std::string payload = R"({"script":)" + webdriver::json_text(body) + R"(,"args":[]})";
    return request("POST", async ? "/execute/async" : "/execute/sync", payload);
  }

  static json::Value value_of(const webdriver::HttpAnswer& a) {
    Result<json::Value> parsed = json::parse_value(a.body);
    if (a.status != 200 || !parsed || parsed->find("value") == nullptr) return json::Value();
    return *parsed->find("value");
  }

  webdriver::HttpAnswer request(const std::string& method, const std::string& path, const std::string& body = "") {
    return webdriver::http(method, base_ + "/session/" + session_ + path, body, 30);
  }

  void perform(const std::string& source) {
    webdriver::HttpAnswer a = request("POST", "/actions", R"({"actions":[)" + source + "]}");
    EXPECT_EQ(a.status, 200) << a.body;
    request("DELETE", "/actions");
  }

  pid_t driver_ = -1;
  std::string base_;
  std::string session_;
};

}  // namespace quorvel::shell
