// Backup export and restore; see backup.hpp.
#include "desktop/store/backup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "common/clock.hpp"
#include "desktop/store/articles.hpp"
#include "desktop/store/atomic_file.hpp"
#include "desktop/store/expenses.hpp"
#include "desktop/store/rows.hpp"
#include "desktop/store/sales.hpp"
#include "desktop/store/settings.hpp"
#include "desktop/store/tasks.hpp"
#include "common/text.hpp"

namespace quorvel {
namespace fs = std::filesystem;

namespace {

// True when two records of `list` share an id (bytes compared exactly).
template <class R>
bool has_duplicate_id(const std::vector<R>& list) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(list.size());
  for (const R& rec : list) {
    if (!seen.insert(rec.id).second) return true;
  }
  return false;
}

bool task_is_valid(const Task& task, const std::unordered_set<std::string_view>& article_ids) {
  const TaskInput& in = task.input;
  if (trim_unicode_space(in.title).empty() || in.title.size() > 160 || in.note.size() > 1000) return false;
  if (!in.dueAt.empty() && !is_valid_date(in.dueAt)) return false;
  return in.articleId.empty() || article_ids.contains(in.articleId);
}

// The whole file, at most the size limit. The size is judged before anything
// is read, and again while reading, so a file that grows in between is
// refused the same way.
Result<std::string> read_backup_bytes(const fs::path& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return fail(ec.message());
  if (size > kMaxBackupFileBytes) return fail("Datei zu groß");

  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail_errno(errno);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return fail_errno(err);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kMaxBackupFileBytes) {
      ::close(fd);
      return fail("Datei zu groß");
    }
  }
  ::close(fd);
  return bytes;
}

// 123456789 as "123.456.789", the way a German reader writes a number.
std::string grouped(std::uintmax_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// Size check, read, parse and validation: the same for preview and restore.
Result<Snapshot> read_checked_snapshot(const fs::path& path) {
  QV_TRY(std::string bytes, read_backup_bytes(path));
  QV_TRY(Snapshot snapshot, parse_snapshot(bytes));
  QV_CHECK(validate_snapshot(snapshot));
  return snapshot;
}

Status insert_article_row(sqlite::Connection& conn, const Article& a) {
  QV_TRY(auto stmt, conn.prepare("INSERT INTO articles(id,data,status,created_at,updated_at,example) "
                                 "VALUES(?1,?2,?3,?4,?5,?6)"));
  QV_CHECK(stmt.bind_text(1, a.id));
  QV_CHECK(stmt.bind_text(2, serialize_article(a)));
  QV_CHECK(stmt.bind_text(3, a.input.status));
  QV_CHECK(stmt.bind_text(4, a.createdAt));
  QV_CHECK(stmt.bind_text(5, a.updatedAt));
  QV_CHECK(stmt.bind_int64(6, a.example ? 1 : 0));
  return stmt.run();
}

Status insert_sale_row(sqlite::Connection& conn, const Sale& s) {
  QV_TRY(auto stmt, conn.prepare("INSERT INTO sales(id,article_id,data,status,created_at) VALUES(?1,?2,?3,?4,?5)"));
  QV_CHECK(stmt.bind_text(1, s.id));
  QV_CHECK(stmt.bind_text(2, s.input.articleId));
  QV_CHECK(stmt.bind_text(3, serialize_sale(s)));
  QV_CHECK(stmt.bind_text(4, s.status));
  QV_CHECK(stmt.bind_text(5, s.createdAt));
  return stmt.run();
}

Status insert_history_row(sqlite::Connection& conn, const HistoryEvent& e) {
  QV_TRY(auto stmt,
         conn.prepare("INSERT INTO history(id,article_id,kind,detail,occurred_at) VALUES(?1,?2,?3,?4,?5)"));
  QV_CHECK(stmt.bind_text(1, e.id));
  QV_CHECK(stmt.bind_text(2, e.articleId));
  QV_CHECK(stmt.bind_text(3, e.kind));
  QV_CHECK(stmt.bind_text(4, e.detail));
  QV_CHECK(stmt.bind_text(5, e.occurredAt));
  return stmt.run();
}

Status insert_expense_row(sqlite::Connection& conn, const Expense& e) {
  QV_TRY(auto stmt, conn.prepare("INSERT INTO expenses(id,data,incurred_at,created_at) VALUES(?1,?2,?3,?4)"));
  QV_CHECK(stmt.bind_text(1, e.id));
  QV_CHECK(stmt.bind_text(2, serialize_expense(e)));
  QV_CHECK(stmt.bind_text(3, e.input.incurredAt));
  QV_CHECK(stmt.bind_text(4, e.createdAt));
  return stmt.run();
}

Status insert_task_row(sqlite::Connection& conn, const Task& t) {
  QV_TRY(auto stmt,
         conn.prepare("INSERT INTO tasks(id,data,completed_at,due_at,created_at) VALUES(?1,?2,?3,?4,?5)"));
  QV_CHECK(stmt.bind_text(1, t.id));
  QV_CHECK(stmt.bind_text(2, serialize_task(t)));
  QV_CHECK(stmt.bind_text(3, t.completedAt));
  QV_CHECK(stmt.bind_text(4, t.input.dueAt));
  QV_CHECK(stmt.bind_text(5, t.createdAt));
  return stmt.run();
}

// Empties the five tables and writes the snapshot's records and settings. The
// caller runs it inside one transaction.
Status replace_books(sqlite::Connection& conn, const Snapshot& s) {
  QV_CHECK(conn.exec("DELETE FROM history; DELETE FROM sales; DELETE FROM tasks; DELETE FROM expenses; "
                     "DELETE FROM articles;"));
  for (const Article& a : s.articles) QV_CHECK(insert_article_row(conn, a));
  for (const Sale& sale : s.sales) QV_CHECK(insert_sale_row(conn, sale));
  for (const HistoryEvent& e : s.history) QV_CHECK(insert_history_row(conn, e));
  for (const Expense& e : s.expenses) QV_CHECK(insert_expense_row(conn, e));
  for (const Task& t : s.tasks) QV_CHECK(insert_task_row(conn, t));
  return save_settings(conn, s.settings);
}

}  // namespace

Status export_snapshot(sqlite::Connection& conn, const fs::path& path, std::uintmax_t max_bytes) {
  Snapshot snapshot;
  snapshot.formatVersion = kSnapshotFormatVersion;
  snapshot.exportedAt = now_rfc3339();
  // All of it from one moment: an article another window creates meanwhile is
  // in the backup with its history or not at all, so the restore's reference
  // checks always pass.
  QV_CHECK(with_read_transaction(conn, [&]() -> Status {
    QV_TRY(snapshot.settings, load_settings(conn));
    QV_TRY(snapshot.articles, list_articles(conn));
    QV_TRY(snapshot.sales, list_sales(conn));
    QV_TRY(snapshot.history, list_history(conn));
    QV_TRY(snapshot.expenses, list_expenses(conn));
    QV_TRY(snapshot.tasks, list_tasks(conn));
    return {};
  }));
  std::string bytes = serialize_snapshot_pretty(snapshot);
  // A backup that the restore would refuse is no backup: it is not written,
  // and an earlier file at the path stays as it was.
  if (bytes.size() > max_bytes) {
    return fail("Sicherung nicht geschrieben: Sie wäre " + grouped(bytes.size()) +
                " Bytes groß, wiederherstellen lassen sich Dateien bis " + grouped(max_bytes) + " Bytes.");
  }
  return replace_file_contents(path, bytes);
}

Status validate_snapshot(const Snapshot& s, const SnapshotLimits& limits) {
  if (s.formatVersion != 1 && s.formatVersion != 2) return fail("Unbekannte Exportversion");
  if (s.articles.size() > limits.articles || s.sales.size() > limits.sales || s.expenses.size() > limits.expenses ||
      s.tasks.size() > limits.tasks) {
    return fail("Import zu groß");
  }
  std::unordered_set<std::string_view> article_ids;
  article_ids.reserve(s.articles.size());
  for (const Article& a : s.articles) {
    if (!article_ids.insert(a.id).second) return fail("Doppelte Artikel-ID");
  }
  for (const Article& a : s.articles) QV_CHECK(validate_article_input(a.input));
  for (const Expense& e : s.expenses) {
    if (!validate_expense_input(e.input)) return fail("Ausgabe ist unvollständig oder ungültig.");
  }
  for (const Task& t : s.tasks) {
    if (!task_is_valid(t, article_ids)) return fail("Import enthält ungültige Aufgaben");
  }
  if (has_duplicate_id(s.expenses)) return fail("Doppelte Ausgaben-ID");
  if (has_duplicate_id(s.tasks)) return fail("Doppelte Aufgaben-ID");
  for (const Sale& sale : s.sales) {
    if (!article_ids.contains(sale.input.articleId)) {
      return fail("Import enthält verwaiste Verkaufsvorgänge oder Verlaufsdaten");
    }
  }
  for (const HistoryEvent& e : s.history) {
    if (!article_ids.contains(e.articleId)) {
      return fail("Import enthält verwaiste Verkaufsvorgänge oder Verlaufsdaten");
    }
  }
  return {};
}

Result<std::optional<ImportPreview>> preview_import(FileDialogs& dialogs, AppState& state) {
  QV_TRY(std::optional<fs::path> chosen, dialogs.open_file(FileFilter{kBackupFilterName, kBackupExtension}));
  if (!chosen) return std::optional<ImportPreview>();
  QV_TRY(Snapshot snapshot, read_checked_snapshot(*chosen));
  {
    auto pending = state.pending_import.lock();
    if (!pending) return fail(kImportLockedText);
    **pending = *chosen;
  }
  ImportPreview preview;
  preview.articles = snapshot.articles.size();
  preview.sales = snapshot.sales.size();
  preview.history = snapshot.history.size();
  preview.expenses = snapshot.expenses.size();
  preview.tasks = snapshot.tasks.size();
  preview.exportedAt = std::move(snapshot.exportedAt);
  return std::optional<ImportPreview>(std::move(preview));
}

Result<std::string> confirm_import(AppState& state) {
  std::optional<fs::path> path;
  {
    auto pending = state.pending_import.lock();
    if (!pending) return fail(kImportLockedText);
    path = std::exchange(**pending, std::nullopt);
  }
  if (!path) return fail("Bitte zuerst eine Datei prüfen");

  QV_TRY(DbGuard db, lock_db(state));
  sqlite::Connection& conn = *db;
  // The file may have changed since the preview; its content now counts.
  QV_TRY(Snapshot snapshot, read_checked_snapshot(*path));
  // The copy and the replacement are one write transaction: whatever another
  // window saved before it is in the copy, whatever it saves after it waits
  // for the commit and lands in the restored books. Were the lock let go in
  // between, a save could fall into neither.
  fs::path copy;
  QV_CHECK(with_transaction(conn, [&]() -> Status {
    QV_TRY(copy, safety_backup_under_write_lock(conn, "pre-import"));
    return replace_books(conn, snapshot);
  }));
  return to_utf8_lossy(copy.string());
}

}  // namespace quorvel
