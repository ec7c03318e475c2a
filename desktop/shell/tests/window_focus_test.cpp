// The keyboard focus in the real window, where WebKitGTK differs from the
// browser the page tests run in: it names Shift+Tab "Unidentified" (the code
// is "Tab"), and it sends no focusout when a focused control leaves the
// document. Driven by WebDriver's key and pointer actions, which reach the page
// as the engine's own events: Shift+Tab stays inside the drawer, a dialog over
// it, an inline question and the open narrow menu; a control removed under the
// focus (the onboarding's forward buttons on its last step, a confirmed
// cancellation over the drawer) hands it on, never to the body; a press beside
// the drawer gives the focus back to the row that opened it. A press on a
// module checkbox in the settings, or on its label's text, lying just under the
// top bar, moves nothing and shows no keyboard ring. This engine has no scroll
// anchoring: closing the frame's error above the content and removing the
// examples' section at the page's end leave the content where it lies.
//
// Runs under xvfb-run; every request and wait has its own time-out.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/shell/tests/window_session.hpp"

namespace fs = std::filesystem;

namespace quorvel::shell {
namespace {

using webdriver::json_text;

// Where the focus is, as "<layer>|<name>": the layer is the question's label,
// the dialog's heading, "Menü" for the sidebar or "Seite"; "body" when the
// focus lies on the body.
constexpr const char* kWhere = R"(return (() => {
  const a = document.activeElement;
  if (!a || a === document.body) return "body";
  const l = a.closest('[role=alertdialog], [role=dialog], aside');
  const layer = !l ? "Seite" : l.tagName === "ASIDE" ? "Menü" : (l.getAttribute("aria-label") || l.querySelector("h2").textContent);
  const name = (a.getAttribute("aria-label") || a.textContent || a.tagName).replace(/\s+/g, " ").trim();
  return layer + "|" + name;
})();)";

class FocusWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    data_ = fs::temp_directory_path() / ("quorvel-focus-window-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_);
    ASSERT_TRUE(window_.start(data_)) << "WebKitWebDriver or the program did not come up";
    ASSERT_TRUE(window_.wait_for("document.querySelector('.onboarding-card, .app-shell')", 15000));
  }
  void TearDown() override {
    window_.stop();
    fs::remove_all(data_);
  }

  std::string where() { return window_.text(kWhere); }
  std::string layer() {
    std::string w = where();
    return w.substr(0, w.find('|'));
  }

  // Gives the focus to the first element of `selector` whose text holds `text`,
  // where it lies, as Tab would reach it; false when there is none.
  bool focus_on(const std::string& selector, const std::string& text = "") {
    return window_.text("const el = [...document.querySelectorAll(" + json_text(selector) +
                        ")].find((e) => e.textContent.includes(" + json_text(text) +
                        ")); if (!el) return 'none'; el.focus({preventScroll: true});"
                        " return document.activeElement === el ? 'focused' : 'not focused';") == "focused";
  }

  // Presses Shift+Tab `times` times; answers each stop that lies outside `layer`.
  std::vector<std::string> shift_tab_outside(const std::string& expected, int times) {
    std::vector<std::string> outside;
    for (int i = 1; i <= times; ++i) {
      window_.press(kTab, true);
      std::string w = where();
      if (w.substr(0, w.find('|')) != expected) outside.push_back(std::to_string(i) + ": " + w);
    }
    return outside;
  }

  // A book past its onboarding with the examples and one sold article, shown afresh.
  void open_book() {
    ASSERT_TRUE(window_
                    .call("update_settings", R"({"patch":{"onboarded":true,"usageType":"Gelegentlich",)"
                                             R"("platforms":["Vinted"],"dashboardModules":["Gewinn"],"backupFolder":""}})")
                    .find("ok")
                    ->as_bool());
    ASSERT_TRUE(window_.call("insert_examples").find("ok")->as_bool());
    std::string vase = window_.text(
        "return new Promise((done) => window.webkit.messageHandlers.quorvel.postMessage({cmd: 'load_data', args: {}})"
        ".then((text) => done(JSON.parse(text).articles.find((a) => a.name === 'Keramikvase').id)));");
    ASSERT_FALSE(vase.empty());
    json::Value sold = window_.call("record_sale", R"({"input":{"articleId":)" + json_text(vase) +
                                                       R"(,"soldAt":"2026-01-15","salePriceCents":3900,"buyerShippingCents":0,)"
                                                       R"("platformFeesCents":0,"ownShippingCents":0,"otherCostsCents":0,"note":""}})");
    ASSERT_TRUE(sold.find("ok")->as_bool()) << json::to_compact(sold);
    // Later than the script's answer, which an unloading page could not give.
    window_.script("window.__before = true; setTimeout(() => location.reload(), 0);");
    ASSERT_TRUE(window_.wait_for("!window.__before && document.querySelector('.app-shell nav')", 15000));
    ASSERT_TRUE(focus_on("nav button", "Artikel"));
    window_.press(kEnter);
    ASSERT_TRUE(window_.wait_for("document.querySelector('.article-table .table-link')"));
  }

  // Opens the drawer of the named article by Enter on its name.
  void open_drawer(const std::string& name) {
    ASSERT_TRUE(focus_on(".table-link", name));
    window_.press(kEnter);
    ASSERT_TRUE(window_.wait_for("document.querySelector('[role=dialog].drawer')"));
  }

  fs::path data_;
  WindowSession window_;
};

TEST_F(FocusWindowTest, ShiftTabStaysInsideTheDrawerADialogOverItAQuestionAndTheOpenMenu) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  // The engine's own name for Shift+Tab, which the page must take as Tab.
  window_.script("window.__shiftTab = ''; document.addEventListener('keydown', (e) => {"
                 " if (e.shiftKey && e.code === 'Tab') window.__shiftTab = e.key; }, true);");

  ASSERT_NO_FATAL_FAILURE(open_drawer("Wollmantel marine"));
  EXPECT_EQ(shift_tab_outside("Artikeldetails", 12), std::vector<std::string>{});
  EXPECT_EQ(window_.text("return window.__shiftTab;"), "Unidentified");

  ASSERT_TRUE(focus_on("[role=dialog] button", "Artikel archivieren"));
  window_.press(kEnter);
  ASSERT_TRUE(window_.wait_for("document.querySelector('[role=alertdialog]')"));
  EXPECT_EQ(shift_tab_outside("Archivierung bestätigen", 5), std::vector<std::string>{});
  window_.press(kEscape);
  ASSERT_TRUE(window_.wait_for("!document.querySelector('[role=alertdialog]')"));
  window_.press(kEscape);
  ASSERT_TRUE(window_.wait_for("!document.querySelector('[role=dialog]')"));

  ASSERT_NO_FATAL_FAILURE(open_drawer("Keramikvase"));
  ASSERT_TRUE(focus_on("[role=dialog] button", "Verkauf stornieren"));
  window_.press(kEnter);
  ASSERT_TRUE(window_.wait_for("document.querySelectorAll('[role=dialog]').length === 2"));
  EXPECT_EQ(shift_tab_outside("Verkauf stornieren", 7), std::vector<std::string>{});
  window_.press(kEscape);
  ASSERT_TRUE(window_.wait_for("document.querySelectorAll('[role=dialog]').length === 1"));
  EXPECT_EQ(where(), "Artikeldetails|Verkauf stornieren");
  window_.press(kEscape);
  ASSERT_TRUE(window_.wait_for("!document.querySelector('[role=dialog]')"));

  // The narrow menu: below 850 pixels of width the sidebar lies over the page.
  window_.resize(700, 600);
  ASSERT_TRUE(window_.wait_for("innerWidth < 850 && getComputedStyle(document.querySelector('.mobile-menu')).display !== 'none'"));
  ASSERT_TRUE(focus_on(".mobile-menu"));
  window_.press(kEnter);
  ASSERT_TRUE(window_.wait_for("document.querySelector('.sidebar-open')"));
  EXPECT_EQ(shift_tab_outside("Menü", 9), std::vector<std::string>{});
  window_.press(kEscape);
  ASSERT_TRUE(window_.wait_for("!document.querySelector('.sidebar-open')"));
  EXPECT_EQ(where(), "Seite|Navigation öffnen");
}

TEST_F(FocusWindowTest, AControlRemovedUnderTheFocusHandsItOnAndAPressBesideTheDrawerReturnsItToTheRow) {
  // The onboarding: "Weiter" (Enter) and "Überspringen" (Space) from step 4
  // leave with their step; the focus goes to step 5's heading.
  for (const auto& [button, key] : std::vector<std::pair<std::string, std::string>>{{"Weiter", kEnter}, {"Überspringen", kSpace}}) {
    for (int i = 0; i < 4 && window_.text("return document.querySelector('.onboarding-step').textContent;") !=
                                 "Einrichtung · 4 von 5";
         ++i) {
      ASSERT_TRUE(focus_on(".onboarding-footer button", "Weiter"));
      window_.press(kEnter);
    }
    ASSERT_TRUE(focus_on(".onboarding-footer button", button));
    window_.press(key);
    ASSERT_TRUE(window_.wait_for("document.querySelector('.onboarding-step').textContent === 'Einrichtung · 5 von 5'"));
    window_.wait_for("document.activeElement !== document.body", 1000);
    EXPECT_EQ(where(), "Seite|Dein Startpunkt.") << button;
    ASSERT_TRUE(focus_on(".onboarding-footer button", "Zurück"));
    window_.press(kEnter);
  }

  // A confirmed cancellation over the drawer: its dialog and the sale's
  // buttons go; the focus stays in the drawer, and Shift+Tab with it.
  ASSERT_NO_FATAL_FAILURE(open_book());
  ASSERT_NO_FATAL_FAILURE(open_drawer("Keramikvase"));
  ASSERT_TRUE(focus_on("[role=dialog] button", "Verkauf stornieren"));
  window_.press(kEnter);
  ASSERT_TRUE(window_.wait_for("document.querySelectorAll('[role=dialog]').length === 2"));
  ASSERT_TRUE(focus_on("[role=dialog] button", "Stornierung bestätigen"));
  window_.press(kEnter);
  ASSERT_TRUE(window_.wait_for("document.querySelectorAll('[role=dialog]').length === 1"));
  window_.wait_for("document.activeElement !== document.body", 1000);
  EXPECT_EQ(layer(), "Artikeldetails") << where();
  EXPECT_EQ(shift_tab_outside("Artikeldetails", 3), std::vector<std::string>{});

  // A press on the backdrop beside the drawer closes it and leaves the focus
  // on the name of the row that opened it.
  std::string beside = window_.text(
      "const box = document.querySelector('[role=dialog].drawer').getBoundingClientRect();"
      "return Math.round(box.left / 2) + ',' + Math.round(innerHeight / 2);");
  ASSERT_NE(beside.find(','), std::string::npos) << beside;
  window_.click_at(std::stoi(beside.substr(0, beside.find(','))), std::stoi(beside.substr(beside.find(',') + 1)));
  ASSERT_TRUE(window_.wait_for("!document.querySelector('[role=dialog]')"));
  EXPECT_EQ(where().substr(0, std::string("Seite|Keramikvase").size()), "Seite|Keramikvase");
}

// Where an element lies in the window: the first of `selector` wholly in sight below the top bar
// (and below the frame's error), as "<text>|<top>|<scrollY>".
constexpr const char* kAnchorBelowBar = R"(return ((selector) => {
  const bar = document.querySelector('.topbar').getBoundingClientRect().bottom;
  const banner = document.querySelector('.content > .error-banner');
  const below = banner ? banner.getBoundingClientRect().bottom : bar;
  const el = [...document.querySelectorAll(selector)].find((e) => {
    const r = e.getBoundingClientRect();
    return r.top >= below && r.bottom <= innerHeight;
  });
  return el ? el.textContent + '|' + el.getBoundingClientRect().top + '|' + scrollY : 'none';
})(SELECTOR);)";

// How far the element noted by kAnchorBelowBar has moved in the window since, in whole pixels;
// a move down by no more than the page's shortening took back counts as none.
constexpr const char* kAnchorMoved = R"(return ((selector, noted) => {
  const [text, top, y] = noted.split('|');
  const el = [...document.querySelectorAll(selector)].find((e) => e.textContent === text);
  if (!el) return 'gone';
  const moved = Math.round(el.getBoundingClientRect().top - Number(top));
  const clamped = Math.max(0, Number(y) - (document.documentElement.scrollHeight - innerHeight));
  return String(moved >= 0 && moved <= clamped ? 0 : moved);
})(SELECTOR, NOTED);)";

TEST_F(FocusWindowTest, ClosingTheErrorBannerAndRemovingTheExamplesLeaveTheContentWhereItLies) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  const std::string sections = ".settings-section:not(:has(.danger-text)) :is(h2, h3, label), .settings-save button";
  auto anchor = [&] {
    std::string script = kAnchorBelowBar;
    script.replace(script.find("SELECTOR"), 8, json_text(sections));
    return window_.text(script);
  };
  auto moved = [&](const std::string& noted) {
    std::string script = kAnchorMoved;
    script.replace(script.find("SELECTOR"), 8, json_text(sections));
    script.replace(script.find("NOTED"), 5, json_text(noted));
    return window_.text(script);
  };
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{700, 600}, {1280, 720}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    window_.resize(width, height);
    ASSERT_TRUE(window_.wait_for("innerWidth " + std::string(width > 850 ? ">" : "<") + " 850")) << size;
    // Straight to the settings: in a narrow window the navigation lies in the closed menu.
    window_.script("[...document.querySelectorAll('nav button')].find((e) => e.textContent.includes('Einstellungen')).click();");
    ASSERT_TRUE(window_.wait_for("document.querySelector('.settings-page')")) << size;
    window_.script("window.scrollTo(0, (document.documentElement.scrollHeight - innerHeight) / 2);");

    // A refused save shows the frame's error above the content; the page stays scrolled below it.
    // The page's own hook for a stand-in core refuses the next save, and only that.
    window_.script(
        "window.__QUORVEL_INVOKE__ = (cmd, args) => {"
        "  delete window.__QUORVEL_INVOKE__;"
        "  return Promise.reject('Einstellungen konnten nicht gespeichert werden.');"
        "};"
        "[...document.querySelectorAll('button')].find((b) => b.textContent.includes('Einstellungen speichern')).click();");
    ASSERT_TRUE(window_.wait_for("document.querySelector('.content > .error-banner')")) << size;
    window_.wait_for("false", 200);
    std::string noted = anchor();
    ASSERT_NE(noted, "none") << size;
    ASSERT_TRUE(focus_on(".content > .error-banner button"));
    window_.press(kEnter);
    ASSERT_TRUE(window_.wait_for("!document.querySelector('.error-banner')")) << size;
    window_.wait_for("false", 300);
    EXPECT_EQ(moved(noted), "0") << "closing the error at " << size;
    EXPECT_EQ(layer(), "Seite") << where();

    // The examples' section goes with them from the end of the page.
    window_.script("window.scrollTo(0, document.documentElement.scrollHeight);");
    ASSERT_TRUE(focus_on(".settings-section button", "Beispiele löschen"));
    window_.press(kEnter);
    ASSERT_TRUE(window_.wait_for("document.querySelector('[role=dialog]')"));
    window_.wait_for("false", 200);
    noted = anchor();
    ASSERT_NE(noted, "none") << size;
    ASSERT_TRUE(focus_on("[role=dialog] button", "Beispiele löschen"));
    window_.press(kEnter);
    ASSERT_TRUE(window_.wait_for("!document.querySelector('[role=dialog]') && document.querySelector('.notice')")) << size;
    window_.wait_for("false", 300);
    EXPECT_EQ(moved(noted), "0") << "removing the examples at " << size;
    EXPECT_EQ(layer(), "Seite") << where();
    EXPECT_NE(window_.text("return document.activeElement.tagName;"), "H1") << where();

    ASSERT_TRUE(window_.call("insert_examples").find("ok")->as_bool());
    window_.script("window.__before = true; setTimeout(() => location.reload(), 0);");
    ASSERT_TRUE(window_.wait_for("!window.__before && document.querySelector('.app-shell nav')", 15000));
  }
}

TEST_F(FocusWindowTest, APressOnACheckboxOrItsLabelJustUnderTheTopBarMovesNothingAndShowsNoRing) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  ASSERT_TRUE(focus_on("nav button", "Einstellungen"));
  window_.press(kEnter);
  ASSERT_TRUE(window_.wait_for("document.querySelector('.settings-checks .check-row')"));

  std::vector<std::string> seen;
  std::vector<std::string> still;
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{700, 600}, {1280, 600}}) {
    window_.resize(width, height);
    ASSERT_TRUE(window_.wait_for("Math.abs(outerWidth - " + std::to_string(width) + ") < 2"));
    for (const std::string module : {"Gewinn", "Bestand", "Monatsansicht"}) {
      for (const std::string part : {"text", "checkbox"}) {
        // The keyboard used last (Tab), so that the engine would show a ring
        // for a focus given by script; then nothing focused.
        window_.press(kTab);
        // The label's text 2.5 px under the top bar's bottom edge; answers
        // where the press lands, or why the page could not be placed.
        std::string at = window_.text(
            "const row = [...document.querySelectorAll('.settings-checks .check-row')]"
            "  .find((r) => r.textContent.trim() === " + json_text(module) + ");"
            "document.activeElement.blur();"
            "const text = row.querySelector('span');"
            "const bar = () => document.querySelector('.topbar').getBoundingClientRect().bottom;"
            "window.scrollBy(0, text.getBoundingClientRect().top - bar() - 2.5);"
            "const gap = text.getBoundingClientRect().top - bar();"
            "if (gap < 1.5 || gap > 3.5) return 'gap ' + gap;"
            "const r = row.querySelector(" + json_text(part == "text" ? "span" : "input") + ").getBoundingClientRect();"
            "return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);");
        ASSERT_NE(at.find(','), std::string::npos) << module << " at " << width << ": " << at;
        window_.script("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));");
        std::string before = window_.text("return String(scrollY);");
        window_.click_at(std::stoi(at.substr(0, at.find(','))), std::stoi(at.substr(at.find(',') + 1)));
        // What the page does with the focus runs a frame or two later.
        std::string after = window_.text(
            "return new Promise((done) => setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => {"
            "  const box = document.activeElement;"
            "  const mine = box.closest('.check-row')?.textContent.trim() === " + json_text(module) + ";"
            "  done('scrollY ' + scrollY + (mine ? '' : ', focus elsewhere') + (box.matches(':focus-visible') ? ', ring' : ''));"
            "})), 200));");
        std::string what = "a press on " + module + "'s " + part + " at " + std::to_string(width) + ": ";
        seen.push_back(what + after);
        still.push_back(what + "scrollY " + before);
      }
    }
  }
  EXPECT_EQ(seen, still);
}

}  // namespace
}  // namespace quorvel::shell
