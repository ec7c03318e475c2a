// The domain records' JSON forms: member orders, the members that may be
// absent, and the faults that reach the user for each kind of source.
#include "desktop/records/records.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Covers the escaping edge cases: a quote and a newline in name, and a tab, non-ASCII text, a
// slash and the control byte 0x1f in notes. It also has an empty listedAt and an amount beyond 32
// bits.
Article sample_article() {
  Article a;
  a.id = "3f1c9a52-7d1e-4b8a-9c0e-2f5d6b7a8c9d";
  // Aggregate initialisation follows ArticleInput's member order, so reordering that struct
  // silently reassigns these values.
  a.input = {"Wollmantel \"marine\"\n",
             "Kleidung",
             "Vinted",
             "https://example.org/a?b=c",
             "SKU-1",
             "Tab\there, € → ä, /slash/, \x1f",
             "Online",
             "2026-01-02",
             "",
             4500,
             1200,
             0,
             150,
             80,
             100000000000};
  a.createdAt = "2026-01-02T10:00:00+00:00";
  a.updatedAt = "2026-01-03T11:30:00.250+00:00";
  a.example = false;
  return a;
}

// Puts the four own members first; the caller's input members must not start with a comma. Reading
// does not depend on member order.
std::string article_with(std::string_view members) {
  return std::string(R"({"id":"a","createdAt":"c","updatedAt":"u","example":false,)") + std::string(members) + "}";
}

// All fifteen input members, with amounts 1 to 6. There is no trailing comma, so callers append
// further members after a comma of their own.
const char* kInputMembers =
    R"("name":"n","category":"","platform":"","sourceUrl":"","sku":"","notes":"","status":"Online",)"
    R"("purchasedAt":"","listedAt":"","askingPriceCents":1,"purchasePriceCents":2,"purchaseShippingCents":3,)"
    R"("preparationCents":4,"packagingCents":5,"otherCostsCents":6)";

TEST(ArticleRecord, CompactTextIsFlatInMemberOrderAndRoundTrips) {
  Article a = sample_article();
  std::string text = serialize_article(a);
  EXPECT_EQ(text,
            R"({"id":"3f1c9a52-7d1e-4b8a-9c0e-2f5d6b7a8c9d","name":"Wollmantel \"marine\"\n","category":"Kleidung",)"
            R"("platform":"Vinted","sourceUrl":"https://example.org/a?b=c","sku":"SKU-1",)"
            "\"notes\":\"Tab\\there, € → ä, /slash/, \\u001f\",\"status\":\"Online\",\"purchasedAt\":\"2026-01-02\","
            R"("listedAt":"","askingPriceCents":4500,"purchasePriceCents":1200,"purchaseShippingCents":0,)"
            R"("preparationCents":150,"packagingCents":80,"otherCostsCents":100000000000,)"
            R"("createdAt":"2026-01-02T10:00:00+00:00","updatedAt":"2026-01-03T11:30:00.250+00:00","example":false})");
  // Reading the text and writing it again must yield the same bytes.
  auto back = parse_article_json(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(serialize_article(*back), text);
}

// The first case shows that unknown members, even one named "input", are passed over. The third
// shows that own members are checked before input members: updatedAt is named although name holds
// a number.
TEST(ArticleRecord, StoredTextFaultsNameTheRightMemberAndPosition) {
  std::string complete = article_with(kInputMembers);
  // A missing member is reported at the closing brace, so the third text, 50 characters long,
  // gives column 50. A wrong type is reported at the value's last character, column 53 for the 1
  // after example. A duplicated own id is reported at its key, column 14.
  struct Case {
    std::string text;
    const char* result;
  } cases[] = {
      {article_with(std::string(kInputMembers) + R"(,"input":{"name":"x"},"later":[1,2])"), "ok"},
      {R"({"id":"a","createdAt":"c","updatedAt":"u",)" + std::string(kInputMembers) + "}",
       "missing field `example` at line 1 column 295"},
      {R"({"id":"a","createdAt":"c","example":true,"name":5})", "missing field `updatedAt` at line 1 column 50"},
      {article_with(R"("name":"x","name":"y")"), "duplicate field `name` at line 1 column 80"},
      {R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14"},
      {R"({"id":"a","createdAt":"c","updatedAt":"u","example":1})",
       "invalid type: integer `1`, expected a boolean at line 1 column 53"},
      {complete + " \n", "ok"},
      {complete + "x", "trailing characters at line 1 column 312"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  // Fault texts are compared exactly. The duplicated input member name is reported at the closing
  // brace, column 80, not at its key.
  for (const auto& c : cases) {
    auto r = parse_article_json(c.text);
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.result) << c.text;
  }
  // Values are the store's to judge: a negative amount and an unknown status decode.
  auto odd = parse_article_json(article_with(R"("name":"n","category":"","platform":"","sourceUrl":"","sku":"",)"
                                             R"("notes":"","status":"verkauft","purchasedAt":"","listedAt":"",)"
                                             R"("askingPriceCents":-1,"purchasePriceCents":0,)"
                                             R"("purchaseShippingCents":0,"preparationCents":0,"packagingCents":0,)"
                                             R"("otherCostsCents":0)"));
  ASSERT_TRUE(odd.ok()) << odd.error();
  // -1 shows the decoder keeps the sign as given.
  EXPECT_EQ(odd->input.askingPriceCents, -1);
}

// Passing over an unknown member also drops it: writing the record back has no "input" key.
TEST(ArticleRecord, ExtraMembersAreGoneAfterTheNextWrite) {
  auto r = parse_article_json(article_with(std::string(kInputMembers) + R"(,"input":{"name":"x"})"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(serialize_article(*r).find("input"), std::string::npos);
}

// Arguments arrive as parsed values, so no fault has a place. The array form must have exactly
// fifteen values; too many and too few give different texts.
TEST(ArticleInputArgument, AcceptsBothFormsAndReportsFaultsWithoutPosition) {
  const char* array15 = R"(["n","c","p","s","k","no","Online","","",1,2,3,4,5,6])";
  // 9223372036854775808 is one more than the largest i64 and gives an invalid-value fault, while
  // 12.5 gives an invalid-type fault. The quoted "12" is refused, not converted.
  struct Case {
    std::string json;
    const char* result;
  } cases[] = {
      {array15, "ok"},
      {R"(["n","c","p","s","k","no","Online","","",1,2,3,4,5,6,7])",
       "invalid length 16, expected fewer elements in array"},
      {R"(["n","c","p","s","k","no","Online","","",1,2,3,4,5])",
       "invalid length 14, expected struct ArticleInput with 15 elements"},
      {R"(["n","c","p","s","k","no","Online","","","12",2,3,4,5,6])", "invalid type: string \"12\", expected i64"},
      {article_with(kInputMembers), "ok"},
      {R"({"category":""})", "missing field `name`"},
      {R"({"name":1,"category":2})", "invalid type: integer `2`, expected a string"},
      {R"({"askingPriceCents":12.5})", "invalid type: floating point `12.5`, expected i64"},
      {R"({"askingPriceCents":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"name":null})", "invalid type: null, expected a string"},
      {R"("x")", "invalid type: string \"x\", expected struct ArticleInput"},
  };
  for (const auto& c : cases) {
    // The JSON must parse first, so the cases test decoding only.
    auto v = json::parse_value(c.json);
    ASSERT_TRUE(v.ok()) << c.json;
    auto r = decode_article_input_arg(*v);
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.result) << c.json;
  }
}

// Absent shipment members read as empty and are written back as "", so the written text grows by
// three members.
TEST(SaleRecord, ShipmentMembersMayBeAbsentButNeverNull) {
  const char* input =
      R"("articleId":"a","soldAt":"2026-01-05","salePriceCents":1999,"buyerShippingCents":0,)"
      R"("platformFeesCents":0,"ownShippingCents":0,"otherCostsCents":0,"note":"n")";
  std::string without = std::string(R"({"id":"s",)") + input + R"(,"status":"active","createdAt":"c"})";
  auto sale = parse_sale_json(without);
  ASSERT_TRUE(sale.ok()) << sale.error();
  EXPECT_EQ(serialize_sale(*sale),
            std::string(R"({"id":"s",)") + input +
                R"(,"status":"active","createdAt":"c","shippingCarrier":"","trackingNumber":"","shippedAt":""})");

  // Own members are checked in Schema order: id, status, createdAt. `{"id":"a"}` misses status
  // first and reports it at its closing brace, column 10, while the third text reports createdAt
  // at column 44. A sale stored as an array is refused outright.
  struct Case {
    std::string text;
    const char* fault;
  } cases[] = {
      {R"({"id":"a"})", "missing field `status` at line 1 column 10"},
      {std::string(R"({"id":"s",)") + input + R"(,"status":"active","createdAt":"c","shippedAt":null})",
       "invalid type: null, expected a string at line 1 column 217"},
      {R"({"id":"s","status":"active","articleId":"a"})", "missing field `createdAt` at line 1 column 44"},
      {R"({"createdAt":"c","articleId":"a"})", "missing field `id` at line 1 column 33"},
      {R"(["s"])", "invalid type: sequence, expected struct Sale at line 1 column 0"},
  };
  for (const auto& c : cases) {
    auto r = parse_sale_json(c.text);
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.fault) << c.text;
  }
}

// The object case shows that id and status, which SaleInput lacks, are ignored and that a negative
// price decodes.
TEST(SaleInputArgument, TakesEightMembers) {
  struct Case {
    const char* json;
    const char* result;
  } cases[] = {
      {R"(["a","2026-01-05",1,2,3,4,5,"n"])", "ok"},
      {R"(["a","2026-01-05",1,2,3,4,5])", "invalid length 7, expected struct SaleInput with 8 elements"},
      {R"(["a","2026-01-05",1,2,3,4,5,"n",1])", "invalid length 9, expected fewer elements in array"},
      {R"({"id":"x","status":"y","articleId":"a","soldAt":"d","salePriceCents":-1,"buyerShippingCents":0,)"
       R"("platformFeesCents":0,"ownShippingCents":0,"otherCostsCents":0,"note":""})",
       "ok"},
      {R"({"salePriceCents":19.99})", "invalid type: floating point `19.99`, expected i64"},
  };
  for (const auto& c : cases) {
    auto r = decode_sale_input_arg(*json::parse_value(c.json));
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.result) << c.json;
  }
}

// In the first case title is missing too, yet completedAt is named, because Task's own members
// come first. The duplicated title is reported at the closing brace, column 67, while a duplicated
// id is reported at its key, column 14.
TEST(ExpenseAndTaskRecords, CheckOwnMembersBeforeInputMembers) {
  struct Case {
    const char* text;
    bool task;
    const char* result;
  } cases[] = {
      {R"({"id":"t","articleId":"","dueAt":"","note":"","createdAt":"c"})", true,
       "missing field `completedAt` at line 1 column 62"},
      {R"({"id":"t","title":"a","title":"b","completedAt":"","createdAt":"c"})", true,
       "duplicate field `title` at line 1 column 67"},
      {R"({"id":"t","id":"u","title":"a"})", true, "duplicate field `id` at line 1 column 14"},
      {R"({"id":"e","title":"t","category":"Material","amountCents":-5,"incurredAt":"2026-01-01","note":"",)"
       R"("createdAt":"c","v2":{"x":1}})",
       false, "ok"},
      {R"({"id":"e","title":"t","category":"Material","amountCents":1,"incurredAt":"2026-01-01","createdAt":"c"})",
       false, "missing field `note` at line 1 column 102"},
  };
  for (const auto& c : cases) {
    std::string result;
    if (c.task) {
      auto r = parse_task_json(c.text);
      result = r.ok() ? "ok" : r.error();
    } else {
      auto r = parse_expense_json(c.text);
      result = r.ok() ? "ok" : r.error();
      // The unknown "v2" member is dropped, and the members come out as id, the input members,
      // then createdAt.
      if (r.ok()) {
        EXPECT_EQ(serialize_expense(*r),
                  R"({"id":"e","title":"t","category":"Material","amountCents":-5,"incurredAt":"2026-01-01",)"
                  R"("note":"","createdAt":"c"})");
      }
    }
    EXPECT_EQ(result, c.result) << c.text;
  }
}

// In array form TaskInput takes exactly four values and ExpenseInput five.
TEST(ExpenseAndTaskArguments, TakeTheirMembersByPosition) {
  EXPECT_TRUE(decode_task_input_arg(*json::parse_value(R"(["t","","2026-01-01","n"])")).ok());
  EXPECT_EQ(decode_task_input_arg(*json::parse_value(R"(["t","",""])")).error(),
            "invalid length 3, expected struct TaskInput with 4 elements");
  EXPECT_EQ(decode_task_input_arg(*json::parse_value(R"(["t","","","",""])")).error(),
            "invalid length 5, expected fewer elements in array");
  EXPECT_EQ(decode_expense_input_arg(*json::parse_value(R"(["t","Material",1,"2026-01-01"])")).error(),
            "invalid length 4, expected struct ExpenseInput with 5 elements");
}

// The unknown "theme" member is dropped, and savedViews, absent on read, is written as [].
TEST(SettingsRecord, SavedViewsDefaultToAnEmptyListOnly) {
  const char* base =
      R"({"onboarded":true,"usageType":"Regelmäßig","platforms":["Vinted","eBay"],"dashboardModules":[],)"
      R"("backupFolder":"","lastUpdateCheck":"2026-12-01")";
  auto s = parse_settings_json(std::string(base) + R"(,"theme":"dark"})");
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(serialize_settings(*s), std::string(base) + R"(,"savedViews":[]})");

  // Reordered members still read; the first case names the one member really missing,
  // lastUpdateCheck. The saved view fault sits at the inner array's closing bracket, column 40.
  // The six-value array reads because savedViews may be missing.
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {R"({"savedViews":[],"backupFolder":"","dashboardModules":[],"platforms":[],"usageType":"","onboarded":false})",
       "missing field `lastUpdateCheck` at line 1 column 105"},
      {R"({"platforms":null})", "invalid type: null, expected a sequence at line 1 column 17"},
      {R"({"savedViews":[["i","n","q","s","p","c"]]})",
       "invalid length 6, expected struct SavedView with 8 elements at line 1 column 40"},
      {R"([false,"Gelegentlich",[],[],"",""])", "ok"},
  };
  for (const auto& c : cases) {
    auto r = parse_settings_json(c.text);
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.fault) << c.text;
  }
}

// Patch arguments ignore lastUpdateCheck and savedViews but require backupFolder; saved view
// arrays need exactly eight values.
TEST(SettingsArguments, PatchIgnoresExtraMembersAndViewsNeedEightMembers) {
  auto patch = decode_settings_patch_arg(*json::parse_value(
      R"({"onboarded":true,"usageType":"Gelegentlich","platforms":["Vinted"],"dashboardModules":["Gewinn"],)"
      R"("backupFolder":"","lastUpdateCheck":"x","savedViews":[]})"));
  ASSERT_TRUE(patch.ok()) << patch.error();
  EXPECT_EQ(patch->platforms, std::vector<std::string>{"Vinted"});
  EXPECT_EQ(decode_settings_patch_arg(*json::parse_value(
                R"({"onboarded":true,"usageType":"","platforms":[],"dashboardModules":[]})"))
                .error(),
            "missing field `backupFolder`");
  EXPECT_EQ(decode_saved_view_arg(*json::parse_value(R"(["","n","q","s","p","c","pe"])")).error(),
            "invalid length 7, expected struct SavedView with 8 elements");
  EXPECT_EQ(decode_saved_view_arg(*json::parse_value(R"(["","n","q","s","p","c","pe","so","x"])")).error(),
            "invalid length 9, expected fewer elements in array");
}

// lists must end with a comma; tail follows directly and closes the object.
std::string snapshot_with(std::string_view version, std::string_view lists, std::string_view tail) {
  return std::string(R"({"formatVersion":)") + std::string(version) + R"(,"exportedAt":"gestern",)" +
         std::string(lists) + std::string(tail) + "}";
}

// The settings member with its six required members and no savedViews.
const char* kSettings =
    R"("settings":{"onboarded":false,"usageType":"Gelegentlich","platforms":[],"dashboardModules":[],)"
    R"("backupFolder":"","lastUpdateCheck":""})";

// formatVersion 3 reads as well as 2. The quoted "2" fails at its closing quote, column 20, and -1
// at its last digit, column 19.
TEST(SnapshotRecord, ReadsBackupFilesWithTheirOptionalLists) {
  const char* lists = R"("articles":[],"sales":[],"history":[["h","a","Erfasst","",""]],)";
  // A byte order mark is not skipped and fails at column 1, and the byte 0xff inside a history
  // text fails as an invalid code point. Expenses given as arrays are refused, while five-value
  // history arrays read.
  struct Case {
    std::string bytes;
    const char* result;
  } cases[] = {
      {snapshot_with("2", lists, kSettings), "ok"},
      {snapshot_with("3", lists, kSettings), "ok"},
      {snapshot_with("\"2\"", lists, kSettings), "invalid type: string \"2\", expected u32 at line 1 column 20"},
      {snapshot_with("-1", lists, kSettings), "invalid value: integer `-1`, expected u32 at line 1 column 19"},
      {snapshot_with("2", lists, R"("x":1)"), "missing field `settings` at line 1 column 111"},
      {snapshot_with("2", R"("articles":[],"sales":[{"id":"s"}],)", kSettings),
       "missing field `status` at line 1 column 75"},
      {snapshot_with("2", R"("articles":[],"sales":[],"history":[],"expenses":[["e"]],)", kSettings),
       "invalid type: sequence, expected struct Expense at line 1 column 92"},
      {"\xEF\xBB\xBF" + snapshot_with("2", lists, kSettings), "expected value at line 1 column 1"},
      {snapshot_with("2", "\"articles\":[],\"sales\":[],\"history\":[[\"h\xff\",\"a\",\"\",\"\",\"\"]],", kSettings),
       "invalid unicode code point at line 1 column 82"},
      {snapshot_with("2", lists, kSettings) + "x", "trailing characters at line 1 column 240"},
      {R"([2,"t",[],[],[]])", "invalid length 7, expected struct Snapshot with 8 elements at line 1 column 16"},
  };
  for (const auto& c : cases) {
    auto r = parse_snapshot(c.bytes);
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.result) << c.bytes;
  }
  // Without expenses and tasks members, both lists come back empty.
  auto s = parse_snapshot(snapshot_with("2", lists, kSettings));
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(s->expenses.empty());
  EXPECT_TRUE(s->tasks.empty());
  EXPECT_EQ(s->history.size(), 1u);
}

// Indentation is two spaces per level: top members at two, article objects at four, their members
// at six, and settings members at four.
TEST(SnapshotRecord, PrettyBackupIndentsArticleMembersBySixSpaces) {
  Snapshot snap;
  snap.formatVersion = 2;
  snap.exportedAt = "2026-12-16T10:00:00+00:00";
  snap.articles.push_back(sample_article());
  std::string text = serialize_snapshot_pretty(snap);
  // These 69 characters are the opening brace line and the first two top members.
  EXPECT_EQ(text.substr(0, 69), "{\n  \"formatVersion\": 2,\n  \"exportedAt\": \"2026-12-16T10:00:00+00:00\",\n");
  EXPECT_NE(text.find("\n  \"articles\": [\n    {\n      \"id\": \"3f1c9a52"), std::string::npos);
  EXPECT_NE(text.find("\n      \"example\": false\n    }\n  ],\n  \"sales\": [],"), std::string::npos);
  EXPECT_NE(text.find("\n    \"savedViews\": []\n  }\n}"), std::string::npos);
  // There is no final line break, and reading the text and writing it again returns the same
  // bytes.
  EXPECT_NE(text.back(), '\n');
  auto back = parse_snapshot(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(serialize_snapshot_pretty(*back), text);
}

TEST(ResultRecords, WriteTheirMembersInOrder) {
  // The aggregate values 3, 2, 1, 0, 0 map in order to articles, sales, history, expenses and
  // tasks.
  ImportPreview p{3, 2, 1, 0, 0, "gestern"};
  EXPECT_EQ(serialize_import_preview(p),
            R"({"articles":3,"sales":2,"history":1,"expenses":0,"tasks":0,"exportedAt":"gestern"})");
  // A default LoadDataResult still writes every member, with Settings defaults and savedViews: [].
  LoadDataResult empty;
  EXPECT_EQ(serialize_load_data_result(empty),
            R"({"articles":[],"sales":[],"history":[],"expenses":[],"tasks":[],"settings":{"onboarded":false,)"
            R"("usageType":"","platforms":[],"dashboardModules":[],"backupFolder":"","lastUpdateCheck":"",)"
            R"("savedViews":[]},"drafts":[]})");
}

// The array form, a negative price and an extra member all read. A lone byte 0xc3 before the
// closing quote fails as an invalid code point at column 8.
TEST(DraftRecord, ReadsInboxFilesStrictly) {
  Draft d{"d1", "  Jacke  ", 1500, "https://x.example", "Vinted", "Notiz", "2026-12-16T10:00:00.123+00:00"};
  std::string text = serialize_draft(d);
  EXPECT_EQ(text, R"({"id":"d1","title":"  Jacke  ","priceCents":1500,"link":"https://x.example",)"
                  R"("platform":"Vinted","note":"Notiz","receivedAt":"2026-12-16T10:00:00.123+00:00"})");
  struct Case {
    std::string bytes;
    const char* result;
  } cases[] = {
      {text, "ok"},
      {R"(["d1","t",-1,"","","",""])", "ok"},
      {R"({"id":"d","title":"t","priceCents":1,"link":"","platform":"","note":"","receivedAt":"","v":2})", "ok"},
      {R"({"id":"d","title":"t","priceCents":1,"link":"","platform":"","note":""})",
       "missing field `receivedAt` at line 1 column 71"},
      {R"({"id":"d","title":"t","priceCents":12.5})", "invalid type: floating point `12.5`, expected i64 at line 1 column 39"},
      {"{\"id\":\"\xc3\"}", "invalid unicode code point at line 1 column 8"},
      {R"(["d","t",1,"","",""])", "invalid length 6, expected struct Draft with 7 elements at line 1 column 20"},
      {R"(5)", "invalid type: integer `5`, expected struct Draft at line 1 column 1"},
  };
  for (const auto& c : cases) {
    auto r = parse_draft(c.bytes);
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.result) << c.bytes;
  }
  // Leading and trailing spaces in the title survive the round trip; parse_draft does not trim.
  EXPECT_EQ(parse_draft(text)->title, "  Jacke  ");
}

}  // namespace
}  // namespace quorvel
