/*
 * Tests the settings commands against a real database through the StoreTest fixture, with each
 * test starting from an empty data folder. Reading returns the defaults without storing them.
 * Updates and saved views are rejected past fixed limits with one German message each. An update
 * keeps the saved views and the last check date. The update check is due once per UTC day. A
 * stored settings text that cannot be read makes every command fail and leaves the row untouched.
 */
#include "desktop/store/settings.hpp"

#include "common/clock.hpp"
#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel {
namespace {

using testing::StoreTest;

class Settings_ : public StoreTest {
 protected:
  // Zero means no command has written the settings yet.
  std::int64_t settings_rows() { return count("SELECT count(*) FROM kv WHERE key='settings'"); }

  // Platforms alternate by index, starting with Vinted, so platforms=3 gives Vinted, eBay, Vinted.
  // That lets a case table vary only the list sizes.
  static SettingsPatch patch(std::string usage = "Regelmäßig", std::size_t platforms = 1, std::size_t modules = 1) {
    SettingsPatch p;
    p.onboarded = true;
    p.usageType = std::move(usage);
    for (std::size_t i = 0; i < platforms; ++i) p.platforms.push_back(i % 2 ? "eBay" : "Vinted");
    for (std::size_t i = 0; i < modules; ++i) p.dashboardModules.push_back("Modul");
    p.backupFolder = "/srv/backups";
    return p;
  }

  // Every view is built with id "abc". The saves below prove the store replaces it with an id of
  // its own.
  static SavedView view(std::string name, std::string query = "jacke") {
    return SavedView{"abc", std::move(name), std::move(query), "Alle Status", "Alle Plattformen",
                     "Alle Kategorien", "Jeder Zeitraum", "Name A–Z"};
  }
};

TEST_F(Settings_, ReadsTheDefaultsWithoutWritingThem) {
  auto s = with_db([](sqlite::Connection& c) { return load_settings(c); });
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(serialize_settings(*s), serialize_settings(default_settings()));
  EXPECT_EQ(serialize_settings(*s),
            R"({"onboarded":false,"usageType":"Gelegentlich","platforms":[],)"
            R"("dashboardModules":["Gewinn","Bestand","Monatsansicht"],"backupFolder":"","lastUpdateCheck":"",)"
            R"("savedViews":[]})");
  // Loading alone must not create the row.
  EXPECT_EQ(settings_rows(), 0);
}

TEST_F(Settings_, UpdateChecksUsageTypeAndListSizes) {
  struct Case {
    SettingsPatch patch;
    bool ok;
  } cases[] = {
      {patch("Regelmäßig"), true},       {patch("Gelegentlich"), true},   {patch("regelmäßig"), false},
      {patch("Regelmäßig", 30), true},   {patch("Regelmäßig", 31), false}, {patch("Regelmäßig", 1, 10), true},
      {patch("Regelmäßig", 1, 11), false},
  };
  for (const auto& c : cases) {
    auto r = update_settings(state(), c.patch);
    EXPECT_EQ(r.ok(), c.ok) << c.patch.usageType << " " << c.patch.platforms.size();
    if (!r.ok()) {
      EXPECT_EQ(r.error(), "Einstellungen sind ungültig.");
    }
  }
}

TEST_F(Settings_, UpdateKeepsSavedViewsAndTheLastCheck) {
  // Runs first so the stored last check date is today, which the update must then keep rather than
  // reset.
  ASSERT_TRUE(update_check_due(state()).ok());
  ASSERT_TRUE(save_view(state(), view("Online")).ok());
  auto s = update_settings(state(), patch());
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s->savedViews.size(), 1u);
  EXPECT_EQ(s->lastUpdateCheck, format_utc_date(now_instant()));
  EXPECT_EQ(s->backupFolder, "/srv/backups");
  EXPECT_EQ(text("SELECT value FROM kv WHERE key='settings'"), serialize_settings(*s));
}

TEST_F(Settings_, SaveViewChecksNameQueryAndCount) {
  struct Case {
    std::string name;
    std::string query;
    bool ok;
  } cases[] = {
      {"   ", "", false},
      {std::string(60, 'n'), "", true},
      {std::string(61, 'n'), "", false},
      {" Online ", "", true},
      {"Lang", std::string(200, 'q'), true},
      {"Zu lang", std::string(201, 'q'), false},
  };
  for (const auto& c : cases) {
    auto r = save_view(state(), view(c.name, c.query));
    EXPECT_EQ(r.ok(), c.ok) << c.name;
    if (!r.ok()) {
      EXPECT_EQ(r.error(), "Ansicht ist ungültig oder das Limit ist erreicht.");
    }
  }
  auto s = with_db([](sqlite::Connection& c) { return load_settings(c); });
  ASSERT_EQ(s->savedViews.size(), 3u);
  EXPECT_EQ(s->savedViews[1].name, " Online ");
  EXPECT_NE(s->savedViews[0].id, "abc");
  EXPECT_NE(s->savedViews[0].id, s->savedViews[1].id);
  // Three stored plus 17 more here (i from 3 to 19) makes 20, so the next save is over the limit.
  for (int i = 3; i < 20; ++i) ASSERT_TRUE(save_view(state(), view("V" + std::to_string(i))).ok()) << i;
  auto full = save_view(state(), view("Eine zu viel"));
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error(), "Ansicht ist ungültig oder das Limit ist erreicht.");
}

TEST_F(Settings_, DeleteViewRemovesEveryMatchAndWritesEvenWithoutOne) {
  auto first = save_view(state(), view("A"));
  ASSERT_TRUE(save_view(state(), view("B")).ok());
  std::string id = first->savedViews[0].id;
  // An id with no match still succeeds and returns both views unchanged.
  auto none = delete_view(state(), "kein-treffer");
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(none->savedViews.size(), 2u);
  auto s = delete_view(state(), id);
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s->savedViews.size(), 1u);
  EXPECT_EQ(s->savedViews[0].name, "B");
}

TEST_F(Settings_, UpdateCheckIsDueOncePerUtcDay) {
  std::string today = format_utc_date(now_instant());
  EXPECT_EQ(update_check_due(state()).value(), true);
  EXPECT_EQ(settings_rows(), 1);
  EXPECT_EQ(update_check_due(state()).value(), false);
  // Puts a later date in place of today. The check is then due again, so it tests for a different
  // date, not a past one, and it stores today afresh.
  exec(R"(UPDATE kv SET value=replace(value,'"lastUpdateCheck":")" + today + R"("','"lastUpdateCheck":"2999-01-01"'))");
  EXPECT_EQ(update_check_due(state()).value(), true);
  auto s = with_db([](sqlite::Connection& c) { return load_settings(c); });
  EXPECT_EQ(s->lastUpdateCheck, today);
}

TEST_F(Settings_, AStoredTextThatDoesNotReadFailsEveryCommand) {
  exec(R"(INSERT INTO kv(key,value) VALUES('settings','{"onboarded":true}'))");
  // The message comes from the settings parser: the stored text lacks usageType.
  std::string fault = "missing field `usageType` at line 1 column 18";
  EXPECT_EQ(update_settings(state(), patch()).error(), fault);
  EXPECT_EQ(save_view(state(), view("A")).error(), fault);
  EXPECT_EQ(delete_view(state(), "x").error(), fault);
  EXPECT_EQ(update_check_due(state()).error(), fault);
  // None of the four failing commands overwrote the unreadable text.
  EXPECT_EQ(text("SELECT value FROM kv WHERE key='settings'"), R"({"onboarded":true})");
}

}  // namespace
}  // namespace quorvel
