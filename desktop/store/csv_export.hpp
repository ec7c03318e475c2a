// Taking data out of the program: the command that asks for a target file and
// writes the backup or one of the two CSV tables there (articles with their
// active sale and result, expenses), and the command that lets the user pick
// the folder where that dialog starts.
//
// Both tables are UTF-8 with ";" between fields and a line feed after every
// record, the header included. A field is quoted only when it holds ";", a
// double quote, a carriage return or a line feed. The files are made to be
// opened in a spreadsheet, so a text field that a spreadsheet would take for a
// formula (first character "=", "+", "-", "@", tab or carriage return) is
// written with a leading apostrophe; amounts are plain integers of cents.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"
#include "desktop/store/file_dialogs.hpp"

namespace quorvel {

inline constexpr const char* kUnknownExportKindText = "Unbekanntes Exportformat";

// ---- the tables as bytes

// The articles table: one row per article in the given order, with the first
// "active" sale of `sales` that belongs to it.
std::string articles_csv(const std::vector<Article>& articles, const std::vector<Sale>& sales);
std::string expenses_csv(const std::vector<Expense>& expenses);

// ---- inner operations; the caller holds the database lock and has no
// transaction open

// Read everything first, in one read transaction, then replace the target's
// content in one step; an earlier file of the same name survives every
// failure and keeps its mode.
Status export_articles_csv(sqlite::Connection& conn, const std::filesystem::path& path);
Status export_expenses_csv(sqlite::Connection& conn, const std::filesystem::path& path);

// ---- command bodies

// `kind` is "json", "csv" or "expenses" (byte-exact), checked before the
// database lock is taken. The lock is not held while the save dialog is open.
// Answers the written file's path as text, or nullopt when the dialog was
// cancelled (then nothing is written).
Result<std::optional<std::string>> export_file(FileDialogs& dialogs, AppState& state, std::string_view kind);

// The chosen folder's path as text, or nullopt when cancelled. Stores nothing
// and touches no database.
Result<std::optional<std::string>> select_backup_folder(FileDialogs& dialogs);

}  // namespace quorvel
