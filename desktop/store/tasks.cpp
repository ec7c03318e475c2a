// Tasks; see tasks.hpp.
#include "desktop/store/tasks.hpp"

#include "common/clock.hpp"
#include "common/ids.hpp"
#include "desktop/store/articles.hpp"
#include "desktop/store/rows.hpp"
#include "common/text.hpp"

namespace quorvel {
namespace {

Result<Task> get_task(sqlite::Connection& conn, std::string_view id) {
  auto text = read_single_text(conn, "SELECT data FROM tasks WHERE id=?1", id);
  if (!text) return fail("Aufgabe nicht gefunden");
  return parse_task_json(*text);
}

}  // namespace

Result<std::vector<Task>> list_tasks(sqlite::Connection& conn) {
  return list_rows<Task>(conn, "SELECT data FROM tasks ORDER BY completed_at ASC, due_at ASC, created_at DESC",
                         read_task_row);
}

// Each command below reads what it writes in the same write transaction, so
// a change another window commits in between cannot be overwritten, and the
// task's text and its ordering columns always stay alike.

Result<Task> save_task(AppState& state, const std::optional<std::string>& id, const TaskInput& input) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  if (trim_unicode_space(input.title).empty() || input.title.size() > 160 || input.note.size() > 1000 ||
      (!input.dueAt.empty() && !is_valid_date(input.dueAt))) {
    return fail("Aufgabe ist unvollständig oder ungültig.");
  }
  return with_transaction(conn, [&]() -> Result<Task> {
    // The article is checked before the stored task is looked up.
    if (!input.articleId.empty()) {
      QV_TRY([[maybe_unused]] Article article, get_article(conn, input.articleId));
    }
    Task task;
    if (!id) {
      task.id = new_id();
      task.createdAt = now_rfc3339();
    } else {
      QV_TRY(task, get_task(conn, *id));
    }
    task.input = input;
    // completed_at is written too, from the same read as the text's
    // completedAt, so the two can never tell different states.
    QV_TRY(auto stmt,
           conn.prepare("INSERT INTO tasks(id,data,completed_at,due_at,created_at) VALUES(?1,?2,?3,?4,?5) "
                        "ON CONFLICT(id) DO UPDATE SET data=excluded.data,completed_at=excluded.completed_at,"
                        "due_at=excluded.due_at"));
    QV_CHECK(stmt.bind_text(1, task.id));
    QV_CHECK(stmt.bind_text(2, serialize_task(task)));
    QV_CHECK(stmt.bind_text(3, task.completedAt));
    QV_CHECK(stmt.bind_text(4, task.input.dueAt));
    QV_CHECK(stmt.bind_text(5, task.createdAt));
    QV_CHECK(stmt.run());
    return task;
  });
}

Result<Task> complete_task(AppState& state, std::string_view id, bool completed) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  return with_transaction(conn, [&]() -> Result<Task> {
    QV_TRY(Task task, get_task(conn, id));
    task.completedAt = completed ? now_rfc3339() : std::string();
    QV_TRY(auto stmt, conn.prepare("UPDATE tasks SET data=?1,completed_at=?2 WHERE id=?3"));
    QV_CHECK(stmt.bind_text(1, serialize_task(task)));
    QV_CHECK(stmt.bind_text(2, task.completedAt));
    QV_CHECK(stmt.bind_text(3, id));
    QV_CHECK(stmt.run());
    return task;
  });
}

Status delete_task(AppState& state, std::string_view id) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  return with_transaction(conn, [&]() -> Status {
    QV_TRY(auto stmt, conn.prepare("DELETE FROM tasks WHERE id=?1"));
    QV_CHECK(stmt.bind_text(1, id));
    QV_CHECK(stmt.run());
    if (conn.changes() == 0) return fail("Aufgabe nicht gefunden");
    return {};
  });
}

}  // namespace quorvel
