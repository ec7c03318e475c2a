// The whole data set that the user interface works from until its next reload.
#pragma once

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"

namespace quorvel {

// Articles, sales, history, expenses, tasks, settings and the waiting drafts,
// read under one hold of the database lock and in one read transaction, so
// the lists belong to one moment of the book; the first failing read's text.
Result<LoadDataResult> load_data(AppState& state);

}  // namespace quorvel
