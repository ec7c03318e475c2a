// Expenses and tasks: input rules, saving new and changed records, completing,
// deleting, and the list orders.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

// Fixture whose helpers start from inputs that pass validation, so each test changes only the
// field it is about. The save overloads take an optional id to update an existing record.
class ExpensesTasksTest : public StoreTest {
 public:
  // The defaults pass validation: category "Material", 399 cents, dated 2025-03-01.
  static ExpenseInput expense_input(std::string title = "Klebeband", std::string date = "2025-03-01") {
    ExpenseInput in;
    in.title = std::move(title);
    in.category = "Material";
    in.amountCents = 399;
    in.incurredAt = std::move(date);
    return in;
  }

  static TaskInput task_input(std::string title = "Fotos machen", std::string due = "") {
    TaskInput in;
    in.title = std::move(title);
    in.dueAt = std::move(due);
    return in;
  }

  // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a void function. On
  // failure it returns a default-constructed Expense so the test can go on and report further
  // mismatches.
  Expense save(const ExpenseInput& in, std::optional<std::string> id = std::nullopt) {
    auto e = save_expense(state(), id, in);
    EXPECT_TRUE(e.ok()) << e.error();
    return e.ok() ? e.value() : Expense{};
  }

  Task save(const TaskInput& in, std::optional<std::string> id = std::nullopt) {
    auto t = save_task(state(), id, in);
    EXPECT_TRUE(t.ok()) << t.error();
    return t.ok() ? t.value() : Task{};
  }

  // Returns the titles in the order list_expenses gives, so tests can check the list order with
  // one vector comparison.
  std::vector<std::string> expense_titles() {
    auto list = with_db([](sqlite::Connection& c) { return list_expenses(c); });
    EXPECT_TRUE(list.ok());
    std::vector<std::string> out;
    for (const auto& e : list.value()) out.push_back(e.input.title);
    return out;
  }

  std::vector<std::string> task_titles() {
    auto list = with_db([](sqlite::Connection& c) { return list_tasks(c); });
    EXPECT_TRUE(list.ok());
    std::vector<std::string> out;
    for (const auto& t : list.value()) out.push_back(t.input.title);
    return out;
  }
};

// Each case changes one field of a valid input and probes a boundary on both sides. The title may
// be at most 160 bytes, the note at most 1000, and the amount must lie between 1 and
// 100'000'000'000 cents. The date must be a real calendar day, and the category is case-sensitive.
// Every refusal yields the same message.
TEST(ExpenseInputRules, RefuseEveryBrokenRuleWithOneMessage) {
  struct Case {
    const char* name;
    std::function<void(ExpenseInput&)> change;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"valid", [](ExpenseInput&) {}, true},
      {"title of spaces", [](ExpenseInput& e) { e.title = "  "; }, false},
      {"title of 160 bytes", [](ExpenseInput& e) { e.title = std::string(160, 't'); }, true},
      {"title of 161 bytes", [](ExpenseInput& e) { e.title = std::string(161, 't'); }, false},
      {"note of 1000 bytes", [](ExpenseInput& e) { e.note = std::string(1000, 'n'); }, true},
      {"note of 1001 bytes", [](ExpenseInput& e) { e.note = std::string(1001, 'n'); }, false},
      {"lower-case category", [](ExpenseInput& e) { e.category = "material"; }, false},
      {"each category", [](ExpenseInput& e) { e.category = "Sonstiges"; }, true},
      {"0 cents", [](ExpenseInput& e) { e.amountCents = 0; }, false},
      {"1 cent", [](ExpenseInput& e) { e.amountCents = 1; }, true},
      {"highest amount", [](ExpenseInput& e) { e.amountCents = 100'000'000'000; }, true},
      {"above range", [](ExpenseInput& e) { e.amountCents = 100'000'000'001; }, false},
      {"30 February", [](ExpenseInput& e) { e.incurredAt = "2025-02-30"; }, false},
      {"empty date", [](ExpenseInput& e) { e.incurredAt = ""; }, false},
  };
  for (const auto& c : cases) {
    // Labels any failure with the case name, since all cases share one test.
    SCOPED_TRACE(c.name);
    ExpenseInput input = ExpensesTasksTest::expense_input();
    c.change(input);
    Status st = validate_expense_input(input);
    EXPECT_EQ(st.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(st.error(), "Ausgabe ist unvollständig oder ungültig.");
    }
  }
}

// Expenses are listed by incurredAt descending, with ties put newest-saved first. Updating by id
// keeps both id and createdAt. For example, moving "Ältere" from 2025-02-01 to 2025-04-01 brings
// it from last to first.
TEST_F(ExpensesTasksTest, SavingAnExpenseKeepsItsIdentityAndMovesItInTheList) {
  Expense first = save(expense_input("Erste", "2025-03-01"));
  Expense second = save(expense_input("Zweite", "2025-03-01"));
  Expense older = save(expense_input("Ältere", "2025-02-01"));
  // Same date: the later saved first.
  EXPECT_EQ(expense_titles(), (std::vector<std::string>{"Zweite", "Erste", "Ältere"}));

  Expense moved = save(expense_input("Ältere", "2025-04-01"), older.id);
  EXPECT_EQ(moved.id, older.id);
  EXPECT_EQ(moved.createdAt, older.createdAt);
  EXPECT_EQ(text("SELECT created_at FROM expenses WHERE id='" + older.id + "'"), older.createdAt);
  EXPECT_EQ(expense_titles(), (std::vector<std::string>{"Ältere", "Zweite", "Erste"}));
  EXPECT_EQ(count("SELECT count(*) FROM expenses"), 3);

  // The input is checked before the lookup.
  ExpenseInput bad = expense_input();
  bad.amountCents = 0;
  // An invalid input with an unknown id reports the input error, not "nicht gefunden". This shows
  // validation runs before the lookup.
  EXPECT_EQ(save_expense(state(), std::string("fehlt"), bad).error(), "Ausgabe ist unvollständig oder ungültig.");
  EXPECT_EQ(save_expense(state(), std::string("fehlt"), expense_input()).error(), "Ausgabe nicht gefunden");

  ASSERT_TRUE(delete_expense(state(), first.id).ok());
  // Deleting an id that is already gone fails with the not-found message instead of succeeding
  // silently.
  EXPECT_EQ(delete_expense(state(), first.id).error(), "Ausgabe nicht gefunden");
  EXPECT_EQ(count("SELECT count(*) FROM expenses"), 2);
  (void)second;
}

// The checks run in a fixed order: input validity first, then the linked article, then the task
// id. The case with both an unknown article and an unknown task id shows the article is checked
// before the task.
TEST_F(ExpensesTasksTest, TaskInputIsCheckedBeforeTheArticleAndTheArticleBeforeTheTask) {
  const std::string kInvalid = "Aufgabe ist unvollständig oder ungültig.";
  struct Case {
    const char* name;
    TaskInput input;
    std::optional<std::string> id;
    std::string expected;
  };
  auto with_article = [](std::string article_id) {
    TaskInput in = task_input();
    in.articleId = std::move(article_id);
    return in;
  };
  TaskInput long_note = task_input();
  long_note.note = std::string(1001, 'n');
  const std::vector<Case> cases = {
      {"title of spaces", task_input(" \t "), std::nullopt, kInvalid},
      {"title of 161 bytes", task_input(std::string(161, 't')), std::nullopt, kInvalid},
      {"note of 1001 bytes", long_note, std::nullopt, kInvalid},
      {"due date a word", task_input("Fotos", "morgen"), std::nullopt, kInvalid},
      {"unknown article", with_article("fehlt"), std::nullopt, "Artikel nicht gefunden"},
      {"unknown article and task", with_article("fehlt"), std::string("fehlt"), "Artikel nicht gefunden"},
      {"unknown task", task_input(), std::string("fehlt"), "Aufgabe nicht gefunden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = save_task(state(), c.id, c.input);
    ASSERT_FALSE(task.ok());
    EXPECT_EQ(task.error(), c.expected);
  }
  // None of the refused saves left a row behind.
  EXPECT_EQ(count("SELECT count(*) FROM tasks"), 0);

  // An article with status "Archiviert" can still be linked, and a new task starts open with an
  // empty completedAt.
  Article article = create("Jacke", "Archiviert");
  Task linked = save(with_article(article.id));
  EXPECT_EQ(linked.input.articleId, article.id);
  EXPECT_EQ(linked.completedAt, "");
}

// Completing an already completed task succeeds and stamps a later completedAt, compared as
// strings. Reopening clears completedAt to an empty string, both in the result and in the row.
TEST_F(ExpensesTasksTest, CompletingAndReopeningATask) {
  Task task = save(task_input("Paket packen", "2025-03-01"));
  auto done = complete_task(state(), task.id, true);
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_FALSE(done->completedAt.empty());
  auto again = complete_task(state(), task.id, true);
  ASSERT_TRUE(again.ok());
  EXPECT_GT(again->completedAt, done->completedAt);
  EXPECT_EQ(text("SELECT completed_at FROM tasks"), again->completedAt);

  // Saving a done task keeps it done.
  Task edited = save(task_input("Paket packen!", "2025-03-02"), task.id);
  EXPECT_EQ(edited.completedAt, again->completedAt);
  EXPECT_EQ(edited.createdAt, task.createdAt);

  auto reopened = complete_task(state(), task.id, false);
  ASSERT_TRUE(reopened.ok());
  EXPECT_EQ(reopened->completedAt, "");
  EXPECT_EQ(text("SELECT completed_at FROM tasks"), "");
  EXPECT_EQ(complete_task(state(), "fehlt", true).error(), "Aufgabe nicht gefunden");

  ASSERT_TRUE(delete_task(state(), task.id).ok());
  EXPECT_EQ(delete_task(state(), task.id).error(), "Aufgabe nicht gefunden");
}

// Open tasks come first. Among them, the one without a due date leads, then due dates ascend, and
// an equal due date puts the newest saved first. The two completed tasks follow, "erledigt zuerst"
// (completed first, due 2025-01-01) before "erledigt später" (no due date).
TEST_F(ExpensesTasksTest, TasksAreListedOpenFirstThenByDueDateThenNewestSaved) {
  Task done_early = save(task_input("erledigt zuerst", "2025-01-01"));
  Task done_late = save(task_input("erledigt später", ""));
  save(task_input("März", "2025-03-01"));
  save(task_input("ohne Datum"));
  save(task_input("Januar", "2025-01-15"));
  save(task_input("Januar neuer", "2025-01-15"));
  ASSERT_TRUE(complete_task(state(), done_early.id, true).ok());
  ASSERT_TRUE(complete_task(state(), done_late.id, true).ok());
  EXPECT_EQ(task_titles(), (std::vector<std::string>{"ohne Datum", "Januar neuer", "Januar", "März",
                                                     "erledigt zuerst", "erledigt später"}));
}

}  // namespace
}  // namespace quorvel::testing
