// Articles: input rules, the transition table, history entries, bulk changes,
// and that every article change is stored whole or not at all.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

using ArticlesTest = StoreTest;

// Each case changes one field of a valid input and expects the message of the first rule it
// breaks. The mixed cases show the order of the checks: data rules, then the link, then amounts,
// then the status.
TEST(ArticleInputRules, AnswerTheFirstBrokenRulesMessage) {
  const std::string kData = "Artikeldaten sind ungültig.";
  const std::string kLink = "Link muss mit http:// oder https:// beginnen.";
  const std::string kAmount = "Betrag außerhalb des gültigen Bereichs.";
  const std::string kStatus = "Unbekannter Status.";
  struct Case {
    const char* name;
    std::function<void(ArticleInput&)> change;
    // Compared with the exact error text.
    std::string expected;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"valid", [](ArticleInput&) {}, ""},
      {"name of spaces", [](ArticleInput& a) { a.name = "   "; }, kData},
      {"name of unicode spaces", [](ArticleInput& a) { a.name = "\u00A0\u3000\t"; }, kData},
      {"empty name", [](ArticleInput& a) { a.name = ""; }, kData},
      {"name of 160 bytes", [](ArticleInput& a) { a.name = std::string(160, 'x'); }, ""},
      {"name of 161 bytes", [](ArticleInput& a) { a.name = std::string(161, 'x'); }, kData},
      {"80 two-byte letters", [](ArticleInput& a) {
         // In UTF-8, ä takes two bytes, so 80 of them make 160 bytes, which is at the limit; 81
         // make 162 and are refused.
         a.name.clear();
         for (int i = 0; i < 80; ++i) a.name += "\u00E4";
       }, ""},
      {"81 two-byte letters", [](ArticleInput& a) {
         a.name.clear();
         for (int i = 0; i < 81; ++i) a.name += "\u00E4";
       }, kData},
      {"name counted untrimmed", [](ArticleInput& a) { a.name = " " + std::string(160, 'x'); }, kData},
      {"category of 81 bytes", [](ArticleInput& a) { a.category = std::string(81, 'c'); }, kData},
      {"platform of 81 bytes", [](ArticleInput& a) { a.platform = std::string(81, 'p'); }, kData},
      {"sku of 81 bytes", [](ArticleInput& a) { a.sku = std::string(81, 's'); }, kData},
      {"sku of 80 bytes", [](ArticleInput& a) { a.sku = std::string(80, 's'); }, ""},
      {"notes of 4001 bytes", [](ArticleInput& a) { a.notes = std::string(4001, 'n'); }, kData},
      {"long https link", [](ArticleInput& a) { a.sourceUrl = "https://" + std::string(1993, 'u'); }, kData},
      {"https link of 2000 bytes", [](ArticleInput& a) { a.sourceUrl = "https://" + std::string(1992, 'u'); }, ""},
      {"upper-case scheme", [](ArticleInput& a) { a.sourceUrl = "HTTPS://example.org"; }, kLink},
      {"other scheme", [](ArticleInput& a) { a.sourceUrl = "ftp://example.org"; }, kLink},
      {"no scheme", [](ArticleInput& a) { a.sourceUrl = "example.org"; }, kLink},
      {"http alone", [](ArticleInput& a) { a.sourceUrl = "http://"; }, ""},
      {"highest amount", [](ArticleInput& a) { a.packagingCents = 100'000'000'000; }, ""},
      {"amount above range", [](ArticleInput& a) { a.askingPriceCents = 100'000'000'001; }, kAmount},
      {"negative amount", [](ArticleInput& a) { a.otherCostsCents = -1; }, kAmount},
      {"empty name before amount", [](ArticleInput& a) {
         a.name = "";
         a.preparationCents = -1;
       }, kData},
      {"bad link before amount", [](ArticleInput& a) {
         a.sourceUrl = "x";
         a.purchaseShippingCents = -1;
       }, kLink},
      {"amount before status", [](ArticleInput& a) {
         a.purchasePriceCents = -1;
         a.status = "?";
       }, kAmount},
      {"lower-case status", [](ArticleInput& a) { a.status = "online"; }, kStatus},
      {"any date text", [](ArticleInput& a) { a.purchasedAt = "irgendwann"; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh valid input, so changes never carry over between cases.
    ArticleInput input = StoreTest::article_input();
    c.change(input);
    Status st = validate_article_input(input);
    if (c.expected.empty()) {
      EXPECT_TRUE(st.ok()) << st.error();
    } else {
      // Asserted first, so error() is read only from a failed status.
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error(), c.expected);
    }
  }
}

// Each status that article_statuses lists must pass validation.
TEST(ArticleInputRules, AcceptEveryOneOfTheTenStatuses) {
  for (auto status : article_statuses()) {
    ArticleInput input = StoreTest::article_input("x", std::string(status));
    EXPECT_TRUE(validate_article_input(input).ok()) << status;
  }
}

// From each status to each target, 22 pairs are allowed and every other pair must be refused
// without any change.
TEST_F(ArticlesTest, RefusesAChangeNotInTheTransitionTable) {
  // Every ordered pair of the ten statuses; the allowed ones are listed.
  const std::set<std::pair<std::string, std::string>> allowed = {
      {"Im Bestand", "Online"},    {"Im Bestand", "Pausiert"},   {"Im Bestand", "Archiviert"},
      {"Online", "Pausiert"},      {"Online", "Archiviert"},     {"Verkauft", "Bezahlt"},
      {"Verkauft", "Archiviert"},  {"Bezahlt", "Versendet"},     {"Bezahlt", "Archiviert"},
      {"Versendet", "Abgeschlossen"}, {"Versendet", "Archiviert"}, {"Abgeschlossen", "Archiviert"},
      {"Pausiert", "Online"},      {"Pausiert", "Im Bestand"},   {"Pausiert", "Archiviert"},
      {"Storniert", "Im Bestand"}, {"Storniert", "Online"},      {"Storniert", "Archiviert"},
      {"Retourniert", "Online"},   {"Retourniert", "Im Bestand"}, {"Retourniert", "Archiviert"},
      {"Archiviert", "Im Bestand"},
  };
  std::vector<std::string> targets;
  for (auto s : article_statuses()) targets.emplace_back(s);
  // These two targets are not statuses, so no source status may move to them.
  targets.push_back("online");
  targets.push_back("");
  for (auto from : article_statuses()) {
    for (const auto& to : targets) {
      SCOPED_TRACE(std::string(from) + " -> " + to);
      // A new article for each pair, so its history starts with the creation entry alone.
      Article article = create("Artikel", std::string(from));
      auto changed = change_status(state(), article.id, to);
      bool expect_ok = allowed.count({std::string(from), to}) > 0;
      ASSERT_EQ(changed.ok(), expect_ok) << (changed.ok() ? "" : changed.error());
      Article now = stored_article(article.id);
      auto history = history_of(article.id);
      if (expect_ok) {
        EXPECT_EQ(now.input.status, to);
        EXPECT_EQ(changed->input.status, to);
        // Strictly greater: a successful change must advance updatedAt past the creation time.
        EXPECT_GT(now.updatedAt, article.updatedAt);
        // The status column must match the status in the stored text.
        EXPECT_EQ(text("SELECT status FROM articles WHERE id='" + article.id + "'"), to);
        // The creation entry plus the status entry, newest first at index 0; the detail joins the
        // two statuses with an arrow (U+2192).
        ASSERT_EQ(history.size(), 2u);
        EXPECT_EQ(history[0].kind, "Status");
        EXPECT_EQ(history[0].detail, std::string(from) + " \u2192 " + to);
      } else {
        // A refused change leaves the status, updatedAt and history as they were.
        EXPECT_EQ(changed.error(), "Dieser Statuswechsel ist nicht erlaubt.");
        EXPECT_EQ(now.input.status, from);
        EXPECT_EQ(now.updatedAt, article.updatedAt);
        EXPECT_EQ(history.size(), 1u);
      }
    }
  }
  // A stored status outside the ten cannot be left.
  EXPECT_FALSE(is_allowed_transition("Unterwegs", "Online"));
}

TEST_F(ArticlesTest, AnUnknownIdIsReportedBeforeTheStatus) {
  // The status is not valid either, yet the missing article is the error reported.
  auto changed = change_status(state(), "fehlt", "kein Status");
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error(), "Artikel nicht gefunden");
}

TEST_F(ArticlesTest, CreateStoresTheInputAsGivenWithItsErfasstEntry) {
  // Leading and trailing spaces are stored unchanged.
  ArticleInput input = article_input("  Jacke mit Leerzeichen  ", "Im Bestand");
  auto created = create_article(state(), input);
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created->input.name, input.name);
  EXPECT_EQ(created->createdAt, created->updatedAt);
  EXPECT_FALSE(created->example);
  // The stored text must equal the serialization of the returned article byte for byte.
  EXPECT_EQ(text("SELECT data FROM articles"), serialize_article(*created));
  EXPECT_EQ(count("SELECT example FROM articles"), 0);
  auto history = history_of(created->id);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].kind, "Erfasst");
  EXPECT_EQ(history[0].detail, input.name);
}

TEST_F(ArticlesTest, EditKeepsStatusAndIdentityAndWritesBearbeitet) {
  Article article = create("Alt", "Online");
  ArticleInput input = article_input("Neu", "Archiviert");
  input.notes = "geändert";
  auto edited = edit_article(state(), article.id, input);
  ASSERT_TRUE(edited.ok()) << edited.error();
  Article now = stored_article(article.id);
  // Edit keeps the stored status even though the input asks for "Archiviert", but the input's
  // status must still be valid, as the refused lower-case case below shows.
  EXPECT_EQ(now.input.status, "Online");
  EXPECT_EQ(now.input.name, "Neu");
  EXPECT_EQ(now.input.notes, "geändert");
  EXPECT_EQ(now.createdAt, article.createdAt);
  EXPECT_GT(now.updatedAt, article.updatedAt);
  auto history = history_of(article.id);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].kind, "Bearbeitet");
  EXPECT_EQ(history[0].detail, "Neu");

  input.status = "archiviert";
  auto refused = edit_article(state(), article.id, input);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Unbekannter Status.");
  // The refused edit wrote nothing, so updatedAt is unchanged.
  EXPECT_EQ(stored_article(article.id).updatedAt, now.updatedAt);

  EXPECT_EQ(edit_article(state(), "fehlt", article_input()).error(), "Artikel nicht gefunden");
}

TEST_F(ArticlesTest, ASingleArticleChangeWhoseHistoryEntryFailsStoresNothing) {
  Article article = create("Vorher", "Online");
  // From here on every history insert fails with "history refused". Each case must then leave the
  // article, its one history entry and the connection's transaction state as before.
  refuse_history_entries();
  struct Case {
    const char* name;
    std::function<std::string()> run;  // answers the error text
  };
  const std::vector<Case> cases = {
      {"create", [&] { return create_article(state(), article_input("Neu")).error(); }},
      {"edit", [&] { return edit_article(state(), article.id, article_input("Nachher")).error(); }},
      {"status", [&] { return change_status(state(), article.id, "Pausiert").error(); }},
      {"insert atomically", [&] {
         return with_db([](sqlite::Connection& c) {
           // Called directly on a connection, without the command layer's lock.
           return insert_article_atomically(c, article_input("Entwurf", "Im Bestand"), false).error();
         });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), "history refused");
    EXPECT_EQ(count("SELECT count(*) FROM articles"), 1);
    EXPECT_EQ(text("SELECT data FROM articles"), serialize_article(article));
    EXPECT_EQ(count("SELECT count(*) FROM history"), 1);
    // The failed change must leave no transaction open.
    EXPECT_FALSE(with_db([](sqlite::Connection& c) { return c.in_transaction(); }));
  }
}

// Each call is invalid in a different way; none may change the article or add history.
TEST_F(ArticlesTest, BulkChangeChecksItsCallBeforeTouchingAnything) {
  Article a = create("A");
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::string status;
    std::string expected;
  };
  std::vector<std::string> many(201);
  for (auto& id : many) id = new_id();
  // The status is checked before duplicate ids, and duplicates before unknown ids; these are
  // checked before any article is read.
  const std::vector<Case> cases = {
      {"no ids", {}, "Archiviert", "Sammelaktion ist ungültig."},
      {"201 ids", many, "Archiviert", "Sammelaktion ist ungültig."},
      {"status Pausiert", {a.id}, "Pausiert", "Sammelaktion ist ungültig."},
      {"bad status and twice", {a.id, a.id}, "Pausiert", "Sammelaktion ist ungültig."},
      {"same id twice", {a.id, a.id}, "Archiviert", "Artikel wurden mehrfach ausgewählt."},
      {"unknown id", {a.id, "fehlt"}, "Archiviert", "Artikel nicht gefunden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = bulk_change_status(state(), c.ids, c.status);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.expected);
    EXPECT_EQ(stored_article(a.id).input.status, "Online");
    // The one history entry is a's creation entry.
    EXPECT_EQ(count("SELECT count(*) FROM history"), 1);
  }
}

TEST_F(ArticlesTest, BulkChangeMovesAllOrNone) {
  Article a = create("A", "Online");
  Article b = create("B", "Im Bestand");
  Article c = create("C", "Archiviert");
  // c is already "Archiviert", and "Archiviert" → "Archiviert" is not allowed, so the whole call
  // fails and a and b keep their statuses. The three history entries are the creation entries.
  auto refused = bulk_change_status(state(), {a.id, b.id, c.id}, "Archiviert");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Dieser Statuswechsel ist nicht erlaubt.");
  EXPECT_EQ(stored_article(a.id).input.status, "Online");
  EXPECT_EQ(stored_article(b.id).input.status, "Im Bestand");
  EXPECT_EQ(count("SELECT count(*) FROM history"), 3);

  auto done = bulk_change_status(state(), {a.id, b.id}, "Archiviert");
  ASSERT_TRUE(done.ok()) << done.error();
  // The result counts the articles changed.
  EXPECT_EQ(*done, 2u);
  EXPECT_EQ(stored_article(a.id).input.status, "Archiviert");
  // front() is b's newest entry, the status change.
  EXPECT_EQ(history_of(b.id).front().detail, "Im Bestand \u2192 Archiviert");
}

TEST_F(ArticlesTest, BulkChangeWhoseHistoryFailsChangesNoArticle) {
  Article a = create("A", "Online");
  Article b = create("B", "Online");
  // The history insert fails after the status checks pass, so both article updates must roll back.
  refuse_history_entries();
  auto result = bulk_change_status(state(), {a.id, b.id}, "Archiviert");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "history refused");
  EXPECT_EQ(stored_article(a.id).input.status, "Online");
  EXPECT_EQ(stored_article(b.id).input.status, "Online");
}

}  // namespace
}  // namespace quorvel::testing
