// Example data; see examples.hpp.
#include "desktop/store/examples.hpp"

#include <set>
#include <string>

#include "desktop/store/articles.hpp"
#include "desktop/store/tasks.hpp"

namespace quorvel {

// Prices are in cents, so 7900 is an asking price of 79.00; every example gets the same platform
// and notes text.
std::vector<ArticleInput> example_article_inputs() {
  auto make = [](const char* name, const char* category, const char* status, std::int64_t asking,
                 std::int64_t purchase) {
    ArticleInput in;
    in.name = name;
    in.category = category;
    in.platform = "Vinted";
    in.notes = "Beispieldatensatz";
    in.status = status;
    in.askingPriceCents = asking;
    in.purchasePriceCents = purchase;
    return in;
  };
  return {make("Wollmantel marine", "Kleidung", "Online", 7900, 2800),
          make("Vintage Kamera", "Elektronik", "Im Bestand", 12500, 6100),
          make("Keramikvase", "Wohnen", "Online", 3400, 900)};
}

Status insert_examples(AppState& state) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  // One write transaction, so a failing insert leaves none of the three examples stored.
  return with_transaction(conn, [&]() -> Status {
    for (const auto& input : example_article_inputs()) {
      QV_TRY([[maybe_unused]] Article article, insert_article(conn, input, true));
    }
    return {};
  });
}

Result<std::uint64_t> remove_examples(AppState& state) {
  QV_TRY(auto db, lock_db(state));
  sqlite::Connection& conn = *db;
  return with_transaction(conn, [&]() -> Result<std::uint64_t> {
    // The list is read inside the write transaction, so no other process can add or drop an
    // example between this read and the DELETE.
    QV_TRY(auto articles, list_articles(conn));
    std::set<std::string> example_ids;
    for (const auto& a : articles) {
      if (a.example) example_ids.insert(a.id);
    }
    // A task outlives the example it pointed to; only its link goes.
    QV_TRY(auto tasks, list_tasks(conn));
    // Tasks are read in every case but rewritten only when some example exists and the task points
    // to one.
    if (!example_ids.empty()) {
      for (auto& task : tasks) {
        if (!example_ids.count(task.input.articleId)) continue;
        task.input.articleId.clear();
        QV_TRY(auto stmt, conn.prepare("UPDATE tasks SET data=?1 WHERE id=?2"));
        QV_CHECK(stmt.bind_text(1, serialize_task(task)));
        QV_CHECK(stmt.bind_text(2, task.id));
        QV_CHECK(stmt.run());
      }
    }
    // The tasks table has no foreign key, which is why the unlinking above is needed; sales and
    // history go through ON DELETE CASCADE.
    QV_TRY(auto stmt, conn.prepare("DELETE FROM articles WHERE example=1"));
    QV_CHECK(stmt.run());
    // Counts only this DELETE's own rows, not cascaded ones: after two insert_examples calls this
    // is 6.
    return static_cast<std::uint64_t>(conn.changes());
  });
}

}  // namespace quorvel
