// The backup file and the restore from it. The export writes every record and
// the settings as one pretty JSON Snapshot; the restore is two steps: a
// preview that checks a chosen file without touching the database and
// remembers it, and a confirmation that checks the same file again, takes a
// safety copy of the database file and replaces the books in one transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"
#include "desktop/store/file_dialogs.hpp"

namespace quorvel {

inline constexpr std::uint32_t kSnapshotFormatVersion = 2;
inline constexpr std::uintmax_t kMaxBackupFileBytes = 100'000'000;
inline constexpr const char* kBackupFilterName = "Quorvel Backup";
inline constexpr const char* kBackupExtension = "json";
inline constexpr const char* kImportLockedText = "Import gesperrt";

// The most records of each kind a restore accepts. History entries are bounded
// only by the file size.
struct SnapshotLimits {
  std::size_t articles = 1'000'000;
  std::size_t sales = 2'000'000;
  std::size_t expenses = 1'000'000;
  std::size_t tasks = 1'000'000;
};

// ---- inner operations

// Writes the backup file of the whole database to `path`, replacing an earlier
// file only once the new one is complete (and keeping that file's mode). A
// backup of more than `max_bytes`, the most the restore reads, is refused with
// a message naming its size and the limit, and nothing is written. Every record
// is read in one read transaction, so the file holds one moment of the book.
// The caller holds the database lock and has no transaction open.
Status export_snapshot(sqlite::Connection& conn, const std::filesystem::path& path,
                       std::uintmax_t max_bytes = kMaxBackupFileBytes);

// Nothing, or the first failing check's message. Every reference is checked
// against the snapshot itself; needs no connection.
Status validate_snapshot(const Snapshot& snapshot, const SnapshotLimits& limits = {});

// ---- command bodies

// Lets the user pick a backup file, reads and checks it completely and
// remembers it for confirm_import. nullopt when the dialog was cancelled; a
// cancellation or any failure keeps the path an earlier preview remembered.
Result<std::optional<ImportPreview>> preview_import(FileDialogs& dialogs, AppState& state);

// Takes the remembered path (whatever the outcome), checks the file again and
// replaces the whole content of the database with it after a safety copy.
// Answers the safety copy's path as text.
Result<std::string> confirm_import(AppState& state);

}  // namespace quorvel
