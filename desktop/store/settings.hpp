// The user's settings and saved views: one Settings value stored as compact
// JSON under the key "settings" of the table kv, and the four commands that
// change it. Every command holds the database lock from its first step to its
// return, reads and writes the value in one write transaction begun before
// the read, and writes, if at all, with its last step.
#pragma once

#include <string_view>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"

namespace quorvel {

inline constexpr const char* kInvalidSettingsText = "Einstellungen sind ungültig.";
inline constexpr const char* kInvalidViewText = "Ansicht ist ungültig oder das Limit ist erreicht.";

// The value while no settings are stored. Reading never writes it.
Settings default_settings();

// The stored settings, or the defaults when the row does not exist. The caller
// holds the database lock.
Result<Settings> load_settings(sqlite::Connection& conn);

// Creates or replaces the row in one statement. The caller holds the lock.
Status save_settings(sqlite::Connection& conn, const Settings& settings);

Result<Settings> update_settings(AppState& state, const SettingsPatch& patch);
Result<Settings> save_view(AppState& state, const SavedView& view);
Result<Settings> delete_view(AppState& state, std::string_view id);

// True at most once per UTC calendar day: the first call of a day stores the
// day in lastUpdateCheck.
Result<bool> update_check_due(AppState& state);

}  // namespace quorvel
