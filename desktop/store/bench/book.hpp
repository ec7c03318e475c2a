// A large, realistic book written straight into an open database for the store
// benchmarks: articles with German names, notes and links, one sale per
// article, four history entries per article, expenses and tasks. The rows are
// written the way the store writes them (the records' compact JSON in `data`
// and the copied columns beside it), in one transaction with one prepared
// statement per table, so that building 10,000 articles takes well under a
// second and the books are the same from run to run.
#pragma once

#include <cstddef>

#include "common/result.hpp"
#include "desktop/store/sqlite.hpp"

namespace quorvel::bench {

struct BookSize {
  std::size_t articles = 0;
  std::size_t sales = 0;
  std::size_t history = 0;
  std::size_t expenses = 0;
  std::size_t tasks = 0;
};

// The proportions of a busy reseller's book: every article sold once, four
// history entries per article, one expense per five articles, one task per ten.
BookSize book_of(std::size_t articles);

// Writes the book into the (empty) database and the settings row. Texts,
// amounts and times are drawn from a fixed seed.
Status build_book(sqlite::Connection& conn, const BookSize& size);

}  // namespace quorvel::bench
