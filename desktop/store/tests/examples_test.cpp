// Example data: inserted and removed without touching the user's own rows.
#include <gtest/gtest.h>

#include <set>

#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

using ExamplesTest = StoreTest;

// Checks that each call to insert_examples adds a fresh set of three example articles. Every
// example is flagged, sits on "Vinted" with the note "Beispieldatensatz", and starts with exactly
// one history entry of kind "Erfasst".
TEST_F(ExamplesTest, InsertsThreeExamplesWithTheirHistoryEachTime) {
  ASSERT_TRUE(insert_examples(state()).ok());
  auto articles = with_db([](sqlite::Connection& c) { return list_articles(c); });
  ASSERT_TRUE(articles.ok());
  ASSERT_EQ(articles->size(), 3u);
  std::set<std::string> names;
  for (const auto& a : *articles) {
    EXPECT_TRUE(a.example);
    EXPECT_EQ(a.input.platform, "Vinted");
    EXPECT_EQ(a.input.notes, "Beispieldatensatz");
    names.insert(a.input.name);
    auto history = history_of(a.id);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].kind, "Erfasst");
  }
  // The names are compared as a set because the test does not depend on the order list_articles
  // returns.
  EXPECT_EQ(names, (std::set<std::string>{"Wollmantel marine", "Vintage Kamera", "Keramikvase"}));
  EXPECT_EQ(count("SELECT count(*) FROM articles WHERE example=1"), 3);
  // Pins the examples' asking prices through their sum: 7900 + 12500 + 3400 = 23800 cents.
  EXPECT_EQ(count("SELECT sum(json_extract(data,'$.askingPriceCents')) FROM articles"), 7900 + 12500 + 3400);

  // A second insertion must not reuse or overwrite the first batch. Six distinct example ids and
  // six history rows mean three new articles, each with its own entry.
  ASSERT_TRUE(insert_examples(state()).ok());
  EXPECT_EQ(count("SELECT count(DISTINCT id) FROM articles WHERE example=1"), 6);
  EXPECT_EQ(count("SELECT count(*) FROM history"), 6);
}

// Removal must take only example rows and whatever hangs on them: their sales and history. Tasks
// linked to an example are kept but unlinked.
TEST_F(ExamplesTest, RemovalLeavesTheUsersOwnRowsAndUnlinksTasks) {
  // On a store without examples, removal succeeds and reports zero rather than failing.
  EXPECT_EQ(remove_examples(state()).value(), 0u);

  Article own = create("Eigene Jacke");
  // The user's own article gets a sale so the test can see that its sale and history rows survive
  // the removal.
  ASSERT_TRUE(record_sale(state(), sale_input(own.id)).ok());
  ASSERT_TRUE(insert_examples(state()).ok());
  std::string example_id = text("SELECT id FROM articles WHERE example=1 LIMIT 1");
  ASSERT_TRUE(record_sale(state(), sale_input(example_id)).ok());
  TaskInput in;
  in.title = "Beispiel fotografieren";
  in.articleId = example_id;
  in.dueAt = "2025-05-01";
  // This task is linked to an example and then completed. Afterwards the test checks that
  // unlinking clears only articleId and leaves completed_at and dueAt as they were.
  auto task = save_task(state(), std::nullopt, in);
  ASSERT_TRUE(task.ok());
  ASSERT_TRUE(complete_task(state(), task->id, true).ok());
  in.title = "Eigene Jacke waschen";
  in.articleId = own.id;
  auto own_task = save_task(state(), std::nullopt, in);
  ASSERT_TRUE(own_task.ok());

  auto removed = remove_examples(state());
  ASSERT_TRUE(removed.ok()) << removed.error();
  // The count is the number of example articles removed, 3. Their sales, history rows and unlinked
  // tasks are not included.
  EXPECT_EQ(*removed, 3u);
  EXPECT_EQ(count("SELECT count(*) FROM articles"), 1);
  EXPECT_EQ(stored_article(own.id).input.name, "Eigene Jacke");
  EXPECT_EQ(count("SELECT count(*) FROM sales"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM sales WHERE article_id='" + own.id + "'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM history WHERE article_id<>'" + own.id + "'"), 0);
  // Two entries for the own article: one from its creation and one from its sale.
  EXPECT_EQ(history_of(own.id).size(), 2u);

  EXPECT_EQ(count("SELECT count(*) FROM tasks"), 2);
  EXPECT_EQ(text("SELECT json_extract(data,'$.articleId') FROM tasks WHERE id='" + task->id + "'"), "");
  EXPECT_NE(text("SELECT completed_at FROM tasks WHERE id='" + task->id + "'"), "");
  EXPECT_EQ(text("SELECT json_extract(data,'$.dueAt') FROM tasks WHERE id='" + task->id + "'"), "2025-05-01");
  EXPECT_EQ(text("SELECT json_extract(data,'$.articleId') FROM tasks WHERE id='" + own_task->id + "'"), own.id);
}

// Insertion and removal must each be all-or-nothing: a failing step leaves the database as it was
// before the call.
TEST_F(ExamplesTest, AFailureInsertsOrRemovesNothing) {
  Article own = create("Eigene Jacke");
  // With history entries refused, insert_examples fails with the database's message. Only the own
  // article remains, so no example article was left behind without its history.
  refuse_history_entries();
  auto inserted = insert_examples(state());
  ASSERT_FALSE(inserted.ok());
  EXPECT_EQ(inserted.error(), "history refused");
  EXPECT_EQ(count("SELECT count(*) FROM articles"), 1);

  // Drops the refusing trigger so that the next insertion succeeds.
  exec("DROP TRIGGER refuse_history");
  ASSERT_TRUE(insert_examples(state()).ok());
  std::string example_id = text("SELECT id FROM articles WHERE example=1 LIMIT 1");
  TaskInput in;
  in.title = "Beispiel";
  in.articleId = example_id;
  auto task = save_task(state(), std::nullopt, in);
  ASSERT_TRUE(task.ok());
  // The delete fails after the task was unlinked; both must be undone.
  exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON articles BEGIN SELECT RAISE(ABORT, 'delete refused'); END");
  auto removed = remove_examples(state());
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error(), "delete refused");
  // Four articles (the own one plus three examples) and a task still pointing at its example show
  // that the unlinking was undone along with the failed delete.
  EXPECT_EQ(count("SELECT count(*) FROM articles"), 4);
  EXPECT_EQ(text("SELECT json_extract(data,'$.articleId') FROM tasks"), example_id);
}

}  // namespace
}  // namespace quorvel::testing
