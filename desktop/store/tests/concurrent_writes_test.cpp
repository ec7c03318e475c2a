// Writes beside another process that commits on the same books all the time:
// a write waits for the other one's commit, as long as the busy time-out
// allows, instead of being refused because something was committed between
// its own read and its own write.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "desktop/store/tests/second_window_process.hpp"
#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

using ConcurrentWritesTest = StoreTest;

TEST_F(ConcurrentWritesTest, EditsAndSalesWaitForTheOtherProcesssCommitsInsteadOfBeingRefused) {
  // The articles that the other process switches back and forth, one short
  // transaction each, with a checkpoint after each.
  for (int i = 0; i < 5; ++i) create("Anderes Fenster " + std::to_string(i));
  SecondWindow other({"churn", "1"});
  ASSERT_EQ(other.line(), "bereit");

  // Read-then-write operations of every kind: each reads the article (and the
  // sales) before it writes.
  Article camera = create("Kamera", "Im Bestand");
  std::vector<std::string> refusals;
  for (int i = 0; i < 150; ++i) {
    auto edited = edit_article(state(), camera.id, article_input("Kamera " + std::to_string(i), "Im Bestand"));
    if (!edited) refusals.push_back("edit_article: " + edited.error());
    auto sold = record_sale(state(), sale_input(camera.id));
    if (!sold) {
      refusals.push_back("record_sale: " + sold.error());
      continue;
    }
    // A cancelled sale leaves the article sellable for the next round.
    if (Status cancelled = cancel_sale(state(), sold->id, ""); !cancelled) {
      refusals.push_back("cancel_sale: " + cancelled.error());
    }
  }
  ASSERT_EQ(other.finish(SIGTERM), 0);
  EXPECT_GT(std::stoll(other.line()), 0);
  EXPECT_EQ(refusals, std::vector<std::string>{});
  EXPECT_EQ(count("SELECT count(*) FROM sales WHERE status='cancelled'"), 150);
}

}  // namespace
}  // namespace quorvel::testing
