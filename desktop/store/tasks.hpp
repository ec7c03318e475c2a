// The user's tasks, each optionally tied to an article: input rules, saving
// (new or changed), completing and reopening, deleting and listing. Each
// command runs in one write transaction begun before its first read; tasks
// write no history.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"

namespace quorvel {

// Open tasks before done ones (done by completion time), then without due date
// first, then by due date, then the latest saved first. The caller holds the
// database lock.
Result<std::vector<Task>> list_tasks(sqlite::Connection& conn);

// Without an id a new open task, with one the stored task changed; saving
// never changes whether a task is done.
Result<Task> save_task(AppState& state, const std::optional<std::string>& id, const TaskInput& input);
Result<Task> complete_task(AppState& state, std::string_view id, bool completed);
Status delete_task(AppState& state, std::string_view id);

}  // namespace quorvel
