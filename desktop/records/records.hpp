// The record types of the bookkeeping domain and their JSON forms: compact text
// for database columns, command results and the load_data answer; pretty text
// for the backup file; stored-text, file-bytes and command-argument decoders
// with the reader's exact fault texts. Every other part of the desktop program
// reads and writes records only through these functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/draft.hpp"
#include "common/json_record.hpp"
#include "common/json_value.hpp"
#include "common/json_writer.hpp"
#include "common/result.hpp"

namespace quorvel {

// ---------------------------------------------------------------- articles

struct ArticleInput {
  // This order is also the array form's order for decode_article_input_array and _arg. A
  // fifteen-value array maps onto these members one by one, while 14 or 16 values are refused with
  // different fault texts.
  std::string name;
  std::string category;
  std::string platform;
  std::string sourceUrl;
  std::string sku;
  std::string notes;
  // Free text to the decoders: an unknown status such as "verkauft" decodes, and the store judges
  // it.
  std::string status;
  // Dates stay texts and are not checked here; an empty text is allowed, as listedAt shows in the
  // sample article.
  std::string purchasedAt;
  std::string listedAt;
  // Cents in signed 64 bits. Negative values decode, while a floating-point number, a numeric
  // string or 9223372036854775808 is refused.
  std::int64_t askingPriceCents = 0;
  std::int64_t purchasePriceCents = 0;
  std::int64_t purchaseShippingCents = 0;
  std::int64_t preparationCents = 0;
  std::int64_t packagingCents = 0;
  std::int64_t otherCostsCents = 0;
};

// Written as id, the fifteen input members, createdAt, updatedAt, example.
struct Article {
  std::string id;
  // Written flat: its members appear between id and createdAt with no "input" key. A stored member
  // named "input" is passed over and lost on the next write.
  ArticleInput input;
  std::string createdAt;
  std::string updatedAt;
  // Required on read; a number such as 1 is refused as not a boolean.
  bool example = false;
};

// ---------------------------------------------------------------- sales

struct SaleInput {
  // A sale argument in array form is these eight values in this order.
  std::string articleId;
  std::string soldAt;
  std::int64_t salePriceCents = 0;
  std::int64_t buyerShippingCents = 0;
  std::int64_t platformFeesCents = 0;
  std::int64_t ownShippingCents = 0;
  std::int64_t otherCostsCents = 0;
  std::string note;
};

// Written as id, the eight input members, status, createdAt and the shipment
// members, which read as empty texts when absent.
struct Sale {
  std::string id;
  SaleInput input;
  // Kept outside SaleInput, so an id or status sent along with a sale argument object is ignored.
  std::string status;
  std::string createdAt;
  // Written even when empty, so a sale read without these members gains "" values on its next
  // write. null is refused rather than read as empty.
  std::string shippingCarrier;
  std::string trackingNumber;
  std::string shippedAt;
};

// ---------------------------------------------------------------- history, expenses, tasks

struct HistoryEvent {
  // Has no input part: stored and backed up as these five members. Inside a snapshot's history
  // list, a five-value array is also accepted.
  std::string id;
  std::string articleId;
  std::string kind;
  std::string detail;
  std::string occurredAt;
};

struct ExpenseInput {
  std::string title;
  std::string category;
  // Negative amounts decode, as -5 does in the tests.
  std::int64_t amountCents = 0;
  std::string incurredAt;
  std::string note;
};

// Read from stored text as an object only; a sequence is refused with "expected struct Expense".
struct Expense {
  std::string id;
  ExpenseInput input;
  std::string createdAt;
};

// Array form: four values in this order; three or five values are refused.
struct TaskInput {
  std::string title;
  std::string articleId;
  std::string dueAt;
  std::string note;
};

// A task is done exactly when completedAt is not empty.
struct Task {
  std::string id;
  TaskInput input;
  // Required on read even when empty, and checked before any TaskInput member.
  std::string completedAt;
  std::string createdAt;
};

// ---------------------------------------------------------------- settings

struct SavedView {
  // Has eight members, so its array form needs exactly eight values, both as an argument and as an
  // entry of Settings::savedViews.
  std::string id;
  std::string name;
  std::string query;
  std::string status;
  std::string platform;
  std::string category;
  std::string period;
  std::string sort;
};

// Members not listed here, such as "theme", are passed over and lost on the next write. A
// six-value array also reads, since savedViews may be missing.
struct Settings {
  bool onboarded = false;
  std::string usageType;
  // null is refused as not a sequence; an empty list is fine.
  std::vector<std::string> platforms;
  std::vector<std::string> dashboardModules;
  std::string backupFolder;
  std::string lastUpdateCheck;
  std::vector<SavedView> savedViews;  // absent on read: empty
};

// The settings a patch argument carries. All five members are required, and a lastUpdateCheck or
// savedViews sent along is ignored.
struct SettingsPatch {
  bool onboarded = false;
  std::string usageType;
  std::vector<std::string> platforms;
  std::vector<std::string> dashboardModules;
  std::string backupFolder;
};

// ---------------------------------------------------------------- snapshot and results

struct Snapshot {
  // Unsigned 32 bits: a quoted "2" or -1 is refused. The decoder does not compare the value with
  // anything, so 3 reads as well as 2.
  std::uint32_t formatVersion = 0;
  // Any text reads, "gestern" included.
  std::string exportedAt;
  std::vector<Article> articles;
  std::vector<Sale> sales;
  std::vector<HistoryEvent> history;
  std::vector<Expense> expenses;  // absent on read: empty
  std::vector<Task> tasks;        // absent on read: empty
  Settings settings;
};

// Counts for each list of a backup, written in this order with exportedAt last.
struct ImportPreview {
  std::uint64_t articles = 0;
  std::uint64_t sales = 0;
  std::uint64_t history = 0;
  std::uint64_t expenses = 0;
  std::uint64_t tasks = 0;
  std::string exportedAt;
};

// Every member is written even when empty: lists as [] and settings with savedViews: [].
struct LoadDataResult {
  std::vector<Article> articles;
  std::vector<Sale> sales;
  std::vector<HistoryEvent> history;
  std::vector<Expense> expenses;
  std::vector<Task> tasks;
  Settings settings;
  // Draft comes from common/draft.hpp, with its own serialize_draft and parse_draft.
  std::vector<Draft> drafts;
};

// ---------------------------------------------------------------- encoders and decoders
// serialize_*: compact JSON, cannot fail. serialize_*_pretty: writes the record
// at the current level of a pretty document being built. parse_*_json: stored
// text (already UTF-8). decode_*_object / _array / _arg: command arguments; the
// _arg form picks by JSON kind and refuses every other kind.

std::string serialize_article(const Article& article);
void serialize_article_pretty(json::Writer& writer, const Article& article);
Result<Article> parse_article_json(std::string_view text);
Result<ArticleInput> decode_article_input_object(const json::Value& value);
Result<ArticleInput> decode_article_input_array(const json::Value& value);
// Faults carry no place, for example "missing field `name`".
Result<ArticleInput> decode_article_input_arg(const json::Value& value);

std::string serialize_sale(const Sale& sale);
void serialize_sale_pretty(json::Writer& writer, const Sale& sale);
Result<Sale> parse_sale_json(std::string_view text);
Result<SaleInput> decode_sale_input_object(const json::Value& value);
Result<SaleInput> decode_sale_input_array(const json::Value& value);
Result<SaleInput> decode_sale_input_arg(const json::Value& value);

std::string serialize_history_event(const HistoryEvent& event);
void serialize_history_event_pretty(json::Writer& writer, const HistoryEvent& event);

std::string serialize_expense(const Expense& expense);
void serialize_expense_pretty(json::Writer& writer, const Expense& expense);
Result<Expense> parse_expense_json(std::string_view text);
Result<ExpenseInput> decode_expense_input_object(const json::Value& value);
Result<ExpenseInput> decode_expense_input_array(const json::Value& value);
Result<ExpenseInput> decode_expense_input_arg(const json::Value& value);

std::string serialize_task(const Task& task);
void serialize_task_pretty(json::Writer& writer, const Task& task);
Result<Task> parse_task_json(std::string_view text);
Result<TaskInput> decode_task_input_object(const json::Value& value);
Result<TaskInput> decode_task_input_array(const json::Value& value);
Result<TaskInput> decode_task_input_arg(const json::Value& value);

std::string serialize_saved_view(const SavedView& view);
void serialize_saved_view_pretty(json::Writer& writer, const SavedView& view);
Result<SavedView> decode_saved_view_object(const json::Value& value);
Result<SavedView> decode_saved_view_array(const json::Value& value);
Result<SavedView> decode_saved_view_arg(const json::Value& value);

std::string serialize_settings(const Settings& settings);
void serialize_settings_pretty(json::Writer& writer, const Settings& settings);
Result<Settings> parse_settings_json(std::string_view text);
Result<SettingsPatch> decode_settings_patch_object(const json::Value& value);
Result<SettingsPatch> decode_settings_patch_array(const json::Value& value);
Result<SettingsPatch> decode_settings_patch_arg(const json::Value& value);

// The backup file: pretty JSON, members in order, no final line break.
std::string serialize_snapshot_pretty(const Snapshot& snapshot);
// The bytes of a backup file (strings tested for UTF-8).
Result<Snapshot> parse_snapshot(std::string_view bytes);

std::string serialize_import_preview(const ImportPreview& preview);
std::string serialize_load_data_result(const LoadDataResult& result);

}  // namespace quorvel

// ---------------------------------------------------------------- member tables

namespace quorvel::json {

// Tuple order is both the write order and the array form's order. A member made with field is
// required on read.
template <>
struct Schema<ArticleInput> {
  using R = ArticleInput;
  static constexpr std::string_view name = "ArticleInput";
  static constexpr auto fields = std::make_tuple(
      field("name", &R::name), field("category", &R::category), field("platform", &R::platform),
      field("sourceUrl", &R::sourceUrl), field("sku", &R::sku), field("notes", &R::notes),
      field("status", &R::status), field("purchasedAt", &R::purchasedAt), field("listedAt", &R::listedAt),
      field("askingPriceCents", &R::askingPriceCents), field("purchasePriceCents", &R::purchasePriceCents),
      field("purchaseShippingCents", &R::purchaseShippingCents), field("preparationCents", &R::preparationCents),
      field("packagingCents", &R::packagingCents), field("otherCostsCents", &R::otherCostsCents));
};

template <>
struct Schema<Article> {
  using R = Article;
  static constexpr std::string_view name = "Article";
  // Own members are checked first on read, in this order, so a missing updatedAt is named before a
  // wrongly typed input member.
  static constexpr auto fields = std::make_tuple(field("id", &R::id), field("createdAt", &R::createdAt),
                                                 field("updatedAt", &R::updatedAt), field("example", &R::example));
  // Marks input as a flattened part whose members are read from the same object after the own
  // members. A duplicated input member is therefore reported at the object's closing brace, not at
  // its key.
  static constexpr auto input = &R::input;
};

template <>
struct Schema<SaleInput> {
  using R = SaleInput;
  static constexpr std::string_view name = "SaleInput";
  static constexpr auto fields = std::make_tuple(
      field("articleId", &R::articleId), field("soldAt", &R::soldAt), field("salePriceCents", &R::salePriceCents),
      field("buyerShippingCents", &R::buyerShippingCents), field("platformFeesCents", &R::platformFeesCents),
      field("ownShippingCents", &R::ownShippingCents), field("otherCostsCents", &R::otherCostsCents),
      field("note", &R::note));
};

template <>
struct Schema<Sale> {
  using R = Sale;
  static constexpr std::string_view name = "Sale";
  // A member made with defaulted may be missing on read and is then left empty; a member made with
  // field may not.
  static constexpr auto fields = std::make_tuple(
      field("id", &R::id), field("status", &R::status), field("createdAt", &R::createdAt),
      defaulted("shippingCarrier", &R::shippingCarrier), defaulted("trackingNumber", &R::trackingNumber),
      defaulted("shippedAt", &R::shippedAt));
  static constexpr auto input = &R::input;
};

template <>
struct Schema<HistoryEvent> {
  using R = HistoryEvent;
  static constexpr std::string_view name = "HistoryEvent";
  static constexpr auto fields = std::make_tuple(field("id", &R::id), field("articleId", &R::articleId),
                                                 field("kind", &R::kind), field("detail", &R::detail),
                                                 field("occurredAt", &R::occurredAt));
};

template <>
struct Schema<ExpenseInput> {
  using R = ExpenseInput;
  static constexpr std::string_view name = "ExpenseInput";
  static constexpr auto fields =
      std::make_tuple(field("title", &R::title), field("category", &R::category),
                      field("amountCents", &R::amountCents), field("incurredAt", &R::incurredAt), field("note", &R::note));
};

template <>
struct Schema<Expense> {
  using R = Expense;
  static constexpr std::string_view name = "Expense";
  static constexpr auto fields = std::make_tuple(field("id", &R::id), field("createdAt", &R::createdAt));
  static constexpr auto input = &R::input;
};

template <>
struct Schema<TaskInput> {
  using R = TaskInput;
  static constexpr std::string_view name = "TaskInput";
  static constexpr auto fields = std::make_tuple(field("title", &R::title), field("articleId", &R::articleId),
                                                 field("dueAt", &R::dueAt), field("note", &R::note));
};

template <>
struct Schema<Task> {
  using R = Task;
  static constexpr std::string_view name = "Task";
  static constexpr auto fields =
      std::make_tuple(field("id", &R::id), field("completedAt", &R::completedAt), field("createdAt", &R::createdAt));
  static constexpr auto input = &R::input;
};

template <>
struct Schema<SavedView> {
  using R = SavedView;
  static constexpr std::string_view name = "SavedView";
  static constexpr auto fields =
      std::make_tuple(field("id", &R::id), field("name", &R::name), field("query", &R::query),
                      field("status", &R::status), field("platform", &R::platform), field("category", &R::category),
                      field("period", &R::period), field("sort", &R::sort));
};

template <>
struct Schema<Settings> {
  using R = Settings;
  static constexpr std::string_view name = "Settings";
  // savedViews alone is defaulted, so a settings text or six-value array without it still reads.
  static constexpr auto fields = std::make_tuple(
      field("onboarded", &R::onboarded), field("usageType", &R::usageType), field("platforms", &R::platforms),
      field("dashboardModules", &R::dashboardModules), field("backupFolder", &R::backupFolder),
      field("lastUpdateCheck", &R::lastUpdateCheck), defaulted("savedViews", &R::savedViews));
};

template <>
struct Schema<SettingsPatch> {
  using R = SettingsPatch;
  static constexpr std::string_view name = "SettingsPatch";
  static constexpr auto fields =
      std::make_tuple(field("onboarded", &R::onboarded), field("usageType", &R::usageType),
                      field("platforms", &R::platforms), field("dashboardModules", &R::dashboardModules),
                      field("backupFolder", &R::backupFolder));
};

template <>
struct Schema<Snapshot> {
  using R = Snapshot;
  static constexpr std::string_view name = "Snapshot";
  // expenses and tasks are defaulted, so a backup without them reads with both lists empty; every
  // other member must be present.
  static constexpr auto fields = std::make_tuple(
      field("formatVersion", &R::formatVersion), field("exportedAt", &R::exportedAt), field("articles", &R::articles),
      field("sales", &R::sales), field("history", &R::history), defaulted("expenses", &R::expenses),
      defaulted("tasks", &R::tasks), field("settings", &R::settings));
};

template <>
struct Schema<ImportPreview> {
  using R = ImportPreview;
  static constexpr std::string_view name = "ImportPreview";
  static constexpr auto fields =
      std::make_tuple(field("articles", &R::articles), field("sales", &R::sales), field("history", &R::history),
                      field("expenses", &R::expenses), field("tasks", &R::tasks), field("exportedAt", &R::exportedAt));
};

template <>
struct Schema<LoadDataResult> {
  using R = LoadDataResult;
  static constexpr std::string_view name = "LoadDataResult";
  static constexpr auto fields =
      std::make_tuple(field("articles", &R::articles), field("sales", &R::sales), field("history", &R::history),
                      field("expenses", &R::expenses), field("tasks", &R::tasks), field("settings", &R::settings),
                      field("drafts", &R::drafts));
};

}  // namespace quorvel::json
