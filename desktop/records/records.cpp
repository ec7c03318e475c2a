/*
 * Connects every record type to the generic codec in json_record. Each function here is a single
 * call that fixes the record type and, for decoders, the source kind. The Schema tables at the end
 * of records.hpp decide member names, member order, which members may be absent and how an input
 * part is flattened. Compact writing, pretty writing into a caller's Writer, stored-text reading
 * and the three argument decoders all share those tables, so changing a table changes every form
 * at once. Only the snapshot builds its own Writer and reads with the file-bytes source.
 */
#include "desktop/records/records.hpp"

namespace quorvel {

using json::Layout;
using json::Source;
using json::Writer;

namespace {

// Gives one-line JSON without spaces, with members in Schema order; the Article test shows an
// input part's members placed right after id. Writing cannot fail.
template <class R>
std::string compact(const R& rec) {
  return json::to_compact_record(rec);
}

template <class R>
Result<R> stored(std::string_view text) {
  return json::decode_record_text<R>(text, Source::StoredText);
}

}  // namespace

std::string serialize_article(const Article& a) { return compact(a); }
void serialize_article_pretty(Writer& w, const Article& a) { json::write_record(w, a); }
Result<Article> parse_article_json(std::string_view text) { return stored<Article>(text); }
Result<ArticleInput> decode_article_input_object(const json::Value& v) {
  return json::decode_record_object<ArticleInput>(v);
}
Result<ArticleInput> decode_article_input_array(const json::Value& v) {
  return json::decode_record_array<ArticleInput>(v);
}
// The _arg form picks the object or array decoder from the value's kind. Its faults carry no place
// because the value has already been parsed.
Result<ArticleInput> decode_article_input_arg(const json::Value& v) { return json::decode_record_arg<ArticleInput>(v); }

std::string serialize_sale(const Sale& s) { return compact(s); }
void serialize_sale_pretty(Writer& w, const Sale& s) { json::write_record(w, s); }
Result<Sale> parse_sale_json(std::string_view text) { return stored<Sale>(text); }
Result<SaleInput> decode_sale_input_object(const json::Value& v) { return json::decode_record_object<SaleInput>(v); }
Result<SaleInput> decode_sale_input_array(const json::Value& v) { return json::decode_record_array<SaleInput>(v); }
Result<SaleInput> decode_sale_input_arg(const json::Value& v) { return json::decode_record_arg<SaleInput>(v); }

// History events only have writers here; they are read back only inside a Snapshot's history list.
std::string serialize_history_event(const HistoryEvent& e) { return compact(e); }
void serialize_history_event_pretty(Writer& w, const HistoryEvent& e) { json::write_record(w, e); }

std::string serialize_expense(const Expense& e) { return compact(e); }
void serialize_expense_pretty(Writer& w, const Expense& e) { json::write_record(w, e); }
Result<Expense> parse_expense_json(std::string_view text) { return stored<Expense>(text); }
Result<ExpenseInput> decode_expense_input_object(const json::Value& v) {
  return json::decode_record_object<ExpenseInput>(v);
}
Result<ExpenseInput> decode_expense_input_array(const json::Value& v) {
  return json::decode_record_array<ExpenseInput>(v);
}
Result<ExpenseInput> decode_expense_input_arg(const json::Value& v) { return json::decode_record_arg<ExpenseInput>(v); }

std::string serialize_task(const Task& t) { return compact(t); }
void serialize_task_pretty(Writer& w, const Task& t) { json::write_record(w, t); }
Result<Task> parse_task_json(std::string_view text) { return stored<Task>(text); }
Result<TaskInput> decode_task_input_object(const json::Value& v) { return json::decode_record_object<TaskInput>(v); }
Result<TaskInput> decode_task_input_array(const json::Value& v) { return json::decode_record_array<TaskInput>(v); }
Result<TaskInput> decode_task_input_arg(const json::Value& v) { return json::decode_record_arg<TaskInput>(v); }

// A saved view has no stored-text parser; it is read from an argument or inside Settings.
std::string serialize_saved_view(const SavedView& v) { return compact(v); }
void serialize_saved_view_pretty(Writer& w, const SavedView& v) { json::write_record(w, v); }
Result<SavedView> decode_saved_view_object(const json::Value& v) { return json::decode_record_object<SavedView>(v); }
Result<SavedView> decode_saved_view_array(const json::Value& v) { return json::decode_record_array<SavedView>(v); }
Result<SavedView> decode_saved_view_arg(const json::Value& v) { return json::decode_record_arg<SavedView>(v); }

std::string serialize_settings(const Settings& s) { return compact(s); }
void serialize_settings_pretty(Writer& w, const Settings& s) { json::write_record(w, s); }
Result<Settings> parse_settings_json(std::string_view text) { return stored<Settings>(text); }
Result<SettingsPatch> decode_settings_patch_object(const json::Value& v) {
  return json::decode_record_object<SettingsPatch>(v);
}
Result<SettingsPatch> decode_settings_patch_array(const json::Value& v) {
  return json::decode_record_array<SettingsPatch>(v);
}
Result<SettingsPatch> decode_settings_patch_arg(const json::Value& v) {
  return json::decode_record_arg<SettingsPatch>(v);
}

std::string serialize_snapshot_pretty(const Snapshot& s) {
  // The Writer holds the text until take(), and nothing adds a final line break; the backup test
  // checks this.
  Writer w(Layout::Pretty);
  json::write_record(w, s);
  return w.take();
}

Result<Snapshot> parse_snapshot(std::string_view bytes) {
  return json::decode_record_text<Snapshot>(bytes, Source::FileBytes);
}

// Compact answers for commands; neither record has a decoder.
std::string serialize_import_preview(const ImportPreview& p) { return compact(p); }
std::string serialize_load_data_result(const LoadDataResult& r) { return compact(r); }

}  // namespace quorvel
