/*
 * Keeps the user's settings as one text value in the row with key 'settings' of table kv, parsed
 * and serialized as a whole. load_settings reads that row, or returns the defaults while it does
 * not exist. save_settings creates or replaces the row. Each command locks the database, then
 * loads, changes and saves inside one with_transaction call, so the value it writes always comes
 * from the read in the same transaction.
 */
#include "desktop/store/settings.hpp"

#include <algorithm>

#include "common/clock.hpp"
#include "common/ids.hpp"
#include "common/text.hpp"

namespace quorvel {

// Returned by load_settings while no row exists; fields not set here keep the member defaults of
// Settings.
Settings default_settings() {
  Settings s;
  s.onboarded = false;
  s.usageType = "Gelegentlich";
  s.dashboardModules = {"Gewinn", "Bestand", "Monatsansicht"};
  return s;
}

Result<Settings> load_settings(sqlite::Connection& conn) {
  QV_TRY(auto stmt, conn.prepare("SELECT value FROM kv WHERE key='settings'"));
  QV_TRY(bool row, stmt.step());
  // A missing row is not created here; the first save_settings call creates it.
  if (!row) return default_settings();
  QV_TRY(std::string text, stmt.column_text(0));
  return parse_settings_json(text);
}

Status save_settings(sqlite::Connection& conn, const Settings& settings) {
  // The upsert keeps at most one row for the key, whether or not a row existed before.
  QV_TRY(auto stmt, conn.prepare(
                        "INSERT INTO kv(key,value) VALUES('settings',?1) ON CONFLICT(key) DO UPDATE SET "
                        "value=excluded.value"));
  QV_CHECK(stmt.bind_text(1, serialize_settings(settings)));
  return stmt.run();
}

// The commands below read the settings and write the whole value back, so
// the read and the write are one write transaction: a change that another
// window commits in between (a view it saves, a restore) would otherwise be
// overwritten with the value read before it.

Result<Settings> update_settings(AppState& state, const SettingsPatch& patch) {
  QV_TRY(DbGuard db, lock_db(state));
  sqlite::Connection& conn = *db;
  // The check is exact byte equality against the two accepted strings, and it runs before the
  // transaction, so a refused patch reads and writes nothing.
  bool usage_ok = patch.usageType == "Gelegentlich" || patch.usageType == "Regelmäßig";
  if (!usage_ok || patch.platforms.size() > 30 || patch.dashboardModules.size() > 10) {
    return fail(kInvalidSettingsText);
  }
  return with_transaction(conn, [&]() -> Result<Settings> {
    QV_TRY(Settings settings, load_settings(conn));
    // The patch replaces these five fields whole; savedViews and lastUpdateCheck keep their stored
    // values.
    settings.onboarded = patch.onboarded;
    settings.usageType = patch.usageType;
    settings.platforms = patch.platforms;
    settings.dashboardModules = patch.dashboardModules;
    settings.backupFolder = patch.backupFolder;
    QV_CHECK(save_settings(conn, settings));
    return settings;
  });
}

Result<Settings> save_view(AppState& state, const SavedView& view) {
  QV_TRY(DbGuard db, lock_db(state));
  sqlite::Connection& conn = *db;
  return with_transaction(conn, [&]() -> Result<Settings> {
    QV_TRY(Settings settings, load_settings(conn));
    // Checked after the load, because the limit depends on the stored list: with 20 views stored,
    // the next one is refused. Only the emptiness test trims the name; the length limits count
    // untrimmed bytes.
    if (trim_unicode_space(view.name).empty() || view.name.size() > 60 || view.query.size() > 200 ||
        settings.savedViews.size() >= 20) {
      return fail(kInvalidViewText);
    }
    SavedView stored = view;
    // A new id is always assigned, so an id passed in the view is ignored.
    stored.id = new_id();
    settings.savedViews.push_back(std::move(stored));
    QV_CHECK(save_settings(conn, settings));
    return settings;
  });
}

Result<Settings> delete_view(AppState& state, std::string_view id) {
  QV_TRY(DbGuard db, lock_db(state));
  sqlite::Connection& conn = *db;
  return with_transaction(conn, [&]() -> Result<Settings> {
    QV_TRY(Settings settings, load_settings(conn));
    // An unknown id removes nothing, but the unchanged settings are still saved and returned
    // without error.
    std::erase_if(settings.savedViews, [&](const SavedView& v) { return v.id == id; });
    QV_CHECK(save_settings(conn, settings));
    return settings;
  });
}

Result<bool> update_check_due(AppState& state) {
  QV_TRY(DbGuard db, lock_db(state));
  sqlite::Connection& conn = *db;
  // Also decides the day's one check between two windows started together.
  return with_transaction(conn, [&]() -> Result<bool> {
    QV_TRY(Settings settings, load_settings(conn));
    std::string today = format_utc_date(now_instant());
    // Any stored day other than today, earlier or later, counts as due; a call on the same UTC day
    // returns false without writing.
    if (settings.lastUpdateCheck == today) return false;
    settings.lastUpdateCheck = today;
    QV_CHECK(save_settings(conn, settings));
    return true;
  });
}

}  // namespace quorvel
