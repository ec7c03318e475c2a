// Example data for a new user: three example articles that can be added and
// removed again without touching the user's own rows.
#pragma once

#include <cstdint>
#include <vector>

#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"

namespace quorvel {

// The three example inputs in the order they are inserted.
std::vector<ArticleInput> example_article_inputs();

// Adds the three examples with their "Erfasst" entries, all or none. A second
// call adds three more.
Status insert_examples(AppState& state);

// Deletes every example article (its sales and history go with it), unlinks
// tasks that pointed to one, and answers the number of removed articles.
Result<std::uint64_t> remove_examples(AppState& state);

}  // namespace quorvel
