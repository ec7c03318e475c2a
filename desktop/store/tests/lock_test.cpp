// The database lock: an operation that ends abnormally while holding it
// poisons it for good; one that answers an error text does not.
#include <gtest/gtest.h>

#include <stdexcept>

#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

using LockTest = StoreTest;

// A create refused for a name of only spaces answers an error text rather than throwing, so the
// guard is released normally and the next valid create still gets the lock.
TEST_F(LockTest, AnErrorAnswerLeavesTheLockUsable) {
  auto refused = create_article(state(), article_input("   "));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Artikeldaten sind ungültig.");
  EXPECT_TRUE(create_article(state(), article_input()).ok());
}

// The throw happens while the guard returned by lock_db is alive; from then on every lock_db on
// this state answers "Datenbank gesperrt".
TEST_F(LockTest, AnAbnormalEndWhileHoldingTheLockPoisonsItForEveryLaterOperation) {
  Article article = create();
  EXPECT_THROW(
      {
        auto guard = lock_db(state());
        ASSERT_TRUE(guard.ok());
        throw std::runtime_error("internal fault");
      },
      std::runtime_error);

  auto locked = lock_db(state());
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error(), "Datenbank gesperrt");
  // Reported before any input check, by every kind of operation.
  EXPECT_EQ(create_article(state(), article_input("   ")).error(), "Datenbank gesperrt");
  // Each input here would also fail its own checks, such as the negative sale price, yet the lock
  // error is what is reported.
  EXPECT_EQ(change_status(state(), article.id, "Pausiert").error(), "Datenbank gesperrt");
  EXPECT_EQ(record_sale(state(), sale_input(article.id, -1)).error(), "Datenbank gesperrt");
  EXPECT_EQ(save_expense(state(), std::nullopt, ExpenseInput{}).error(), "Datenbank gesperrt");
  EXPECT_EQ(delete_task(state(), "x").error(), "Datenbank gesperrt");
  EXPECT_EQ(insert_examples(state()).error(), "Datenbank gesperrt");
  // What needs no database still works.
  EXPECT_TRUE(data_path().ok());
}

// The connection pointer is taken from the guard so its transaction state can still be inspected
// after the exception has left both scopes.
TEST_F(LockTest, AnExceptionInsideATransactionRollsItBackBeforeThePoisonedLockIsLeft) {
  Article article = create();
  sqlite::Connection* conn = nullptr;
  EXPECT_THROW(
      {
        auto guard = lock_db(state());
        conn = &**guard;
        (void)with_transaction(*conn, [&]() -> Status {
          QV_CHECK(conn->exec("DELETE FROM articles"));
          throw std::runtime_error("internal fault");
        });
      },
      std::runtime_error);
  ASSERT_NE(conn, nullptr);
  // with_transaction has rolled back before the exception left it, so the connection is not left
  // inside an open transaction.
  EXPECT_FALSE(conn->in_transaction());
  EXPECT_EQ(lock_db(state()).error(), "Datenbank gesperrt");
  // Dropping the state closes its connection, so the reopened database shows only what reached the
  // file.
  state_.reset();
  // The delete never reached the file.
  auto reopened = open_database();
  ASSERT_TRUE(reopened.ok());
  state_ = std::make_unique<AppState>(std::move(reopened).value());
  EXPECT_EQ(stored_article(article.id).id, article.id);
}

TEST_F(LockTest, ThePendingImportLockPoisonsTheSameWayAndOnItsOwn) {
  {
    // pending_import.lock() yields an empty optional once its mutex is poisoned, and a usable
    // handle before that.
    auto pending = state().pending_import.lock();
    ASSERT_TRUE(pending.has_value());
    **pending = fs::path("/tmp/sicherung.json");
  }
  EXPECT_THROW(
      {
        auto pending = state().pending_import.lock();
        throw std::runtime_error("internal fault");
      },
      std::runtime_error);
  EXPECT_FALSE(state().pending_import.lock().has_value());
  EXPECT_TRUE(state().pending_import.poisoned());
  // The database lock is a different mutex and stays usable.
  EXPECT_TRUE(lock_db(state()).ok());
}

// The exception is caught before it leaves the guard's scope, so the guard ends normally and the
// lock stays usable.
TEST_F(LockTest, AnExceptionCaughtInsideTheHolderDoesNotPoison) {
  {
    auto guard = lock_db(state());
    try {
      throw std::runtime_error("handled");
    } catch (const std::exception&) {
    }
  }
  EXPECT_TRUE(lock_db(state()).ok());
}

}  // namespace
}  // namespace quorvel::testing
