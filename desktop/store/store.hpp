// The bookkeeping store in one include: the database and its state, row reads
// and history, articles, sales, expenses, tasks and the example data.
#pragma once

#include "desktop/store/articles.hpp"
#include "desktop/store/database.hpp"
#include "desktop/store/examples.hpp"
#include "desktop/store/expenses.hpp"
#include "desktop/store/rows.hpp"
#include "desktop/store/sales.hpp"
#include "desktop/store/tasks.hpp"
