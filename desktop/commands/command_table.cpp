// The commands of the user interface, one row each: name, parameters in fetch
// order, body. Bodies only translate between the fetched arguments and the
// store operations and encode the answer.
#include "desktop/commands/command_surface.hpp"
#include "desktop/store/articles.hpp"
#include "desktop/store/backup.hpp"
#include "desktop/store/csv_export.hpp"
#include "desktop/store/examples.hpp"
#include "desktop/store/expenses.hpp"
#include "desktop/store/inbox.hpp"
#include "desktop/store/load_data.hpp"
#include "desktop/store/sales.hpp"
#include "desktop/store/settings.hpp"
#include "desktop/store/tasks.hpp"

namespace quorvel::commands {
namespace {

using R = Result<std::string>;

// A record result as its compact JSON.
template <class T, class Encode>
R encoded(Result<T> result, Encode encode) {
  // An error passes through unchanged; on success, encode receives the value, either a serializer
  // or a lambda taking the value.
  if (!result.ok()) return std::move(result).take_error();
  return encode(*result);
}

// For operations with no result: success answers JSON null.
R null_answer(Status status) {
  if (!status.ok()) return std::move(status).take_error();
  return json_null();
}

R optional_text_answer(Result<std::optional<std::string>> result) {
  if (!result.ok()) return std::move(result).take_error();
  // An empty optional answers null; otherwise the text is answered as an escaped JSON string.
  return *result ? json_text(**result) : json_null();
}

R count_answer(Result<std::uint64_t> result) {
  if (!result.ok()) return std::move(result).take_error();
  // The count is answered as a bare decimal JSON number.
  return json_count(*result);
}

// Shorthand for a required JSON string parameter under `key`.
constexpr Param text(std::string_view key) { return {ArgKind::Text, key}; }

const std::vector<Command>& command_table() {
  // Built once, on the first call. The parameters of each row must cover every key its body reads,
  // with the matching kind: Args aborts on an undeclared key, and std::get throws on a kind
  // mismatch, which dispatch answers as "Interner Fehler". Rows without state_param
  // (select_backup_folder, discard_draft, data_path, updater_configured) still run before the
  // state is registered.
  static const std::vector<Command> table = {
      {"load_data", {state_param},
       [](const Args& a) -> R { return encoded(load_data(a.state()), serialize_load_data_result); }},
      {"create_article", {state_param, {ArgKind::ArticleInput, "input"}},
       [](const Args& a) -> R {
         return encoded(create_article(a.state(), a.record<ArticleInput>("input")), serialize_article);
       }},
      {"edit_article", {state_param, text("id"), {ArgKind::ArticleInput, "input"}},
       [](const Args& a) -> R {
         // The id is fetched before the input, so a missing id is the fault that gets reported
         // even when the input is also bad.
         return encoded(edit_article(a.state(), a.text("id"), a.record<ArticleInput>("input")), serialize_article);
       }},
      {"change_status", {state_param, text("id"), text("status")},
       [](const Args& a) -> R {
         return encoded(change_status(a.state(), a.text("id"), a.text("status")), serialize_article);
       }},
      {"bulk_change_status", {state_param, {ArgKind::TextList, "ids"}, text("status")},
       [](const Args& a) -> R { return count_answer(bulk_change_status(a.state(), a.texts("ids"), a.text("status"))); }},
      {"insert_examples", {state_param}, [](const Args& a) -> R { return null_answer(insert_examples(a.state())); }},
      {"remove_examples", {state_param}, [](const Args& a) -> R { return count_answer(remove_examples(a.state())); }},
      {"record_sale", {state_param, {ArgKind::SaleInput, "input"}},
       [](const Args& a) -> R { return encoded(record_sale(a.state(), a.record<SaleInput>("input")), serialize_sale); }},
      {"record_shipment", {state_param, text("saleId"), text("carrier"), text("tracking"), text("shippedAt")},
       [](const Args& a) -> R {
         // All four texts are required and are fetched in this order; the first one that is
         // missing or not a string refuses the call before record_shipment runs.
         return encoded(record_shipment(a.state(), a.text("saleId"), a.text("carrier"), a.text("tracking"),
                                        a.text("shippedAt")),
                        serialize_sale);
       }},
      {"record_return", {state_param, text("saleId"), text("note")},
       [](const Args& a) -> R { return null_answer(record_return(a.state(), a.text("saleId"), a.text("note"))); }},
      {"cancel_sale", {state_param, text("saleId"), text("note")},
       [](const Args& a) -> R { return null_answer(cancel_sale(a.state(), a.text("saleId"), a.text("note"))); }},
      {"save_expense", {state_param, {ArgKind::OptionalText, "id"}, {ArgKind::ExpenseInput, "input"}},
       [](const Args& a) -> R {
         // An absent or null id reaches save_expense as an empty optional; any other non-string id
         // is refused.
         return encoded(save_expense(a.state(), a.optional_text("id"), a.record<ExpenseInput>("input")),
                        serialize_expense);
       }},
      {"delete_expense", {state_param, text("id")},
       [](const Args& a) -> R { return null_answer(delete_expense(a.state(), a.text("id"))); }},
      {"save_task", {state_param, {ArgKind::OptionalText, "id"}, {ArgKind::TaskInput, "input"}},
       [](const Args& a) -> R {
         // The id is handled as in save_expense: absent or null becomes an empty optional.
         return encoded(save_task(a.state(), a.optional_text("id"), a.record<TaskInput>("input")), serialize_task);
       }},
      {"complete_task", {state_param, text("id"), {ArgKind::Bool, "completed"}},
       [](const Args& a) -> R {
         // "completed" must be a JSON boolean; the string "true" is refused.
         return encoded(complete_task(a.state(), a.text("id"), a.flag("completed")), serialize_task);
       }},
      {"delete_task", {state_param, text("id")},
       [](const Args& a) -> R { return null_answer(delete_task(a.state(), a.text("id"))); }},
      {"preview_import", {app_param, state_param},
       [](const Args& a) -> R {
         // Needs both the dialogs and the state; App never fails to fetch, so only the state check
         // can refuse this row.
         auto preview = preview_import(a.dialogs(), a.state());
         if (!preview.ok()) return std::move(preview).take_error();
         // An empty optional answers null; otherwise the serialized preview.
         return *preview ? serialize_import_preview(**preview) : json_null();
       }},
      {"confirm_import", {state_param},
       [](const Args& a) -> R {
         // The resulting path is answered as a JSON string.
         return encoded(confirm_import(a.state()), [](const std::string& path) { return json_text(path); });
       }},
      {"export_file", {app_param, state_param, text("kind")},
       [](const Args& a) -> R { return optional_text_answer(export_file(a.dialogs(), a.state(), a.text("kind"))); }},
      {"select_backup_folder", {app_param},
       [](const Args& a) -> R { return optional_text_answer(select_backup_folder(a.dialogs())); }},
      {"update_settings", {state_param, {ArgKind::SettingsPatch, "patch"}},
       [](const Args& a) -> R {
         // Answers the settings as they are after the patch.
         return encoded(update_settings(a.state(), a.record<SettingsPatch>("patch")), serialize_settings);
       }},
      {"save_view", {state_param, {ArgKind::SavedView, "view"}},
       [](const Args& a) -> R {
         // Answers the full settings after the view is stored, as delete_view does after removing
         // one.
         return encoded(save_view(a.state(), a.record<SavedView>("view")), serialize_settings);
       }},
      {"delete_view", {state_param, text("id")},
       [](const Args& a) -> R { return encoded(delete_view(a.state(), a.text("id")), serialize_settings); }},
      {"update_check_due", {state_param},
       [](const Args& a) -> R { return encoded(update_check_due(a.state()), json_bool); }},
      {"discard_draft", {text("id")}, [](const Args& a) -> R { return null_answer(discard_draft(a.text("id"))); }},
      {"save_draft", {state_param, text("id")},
       [](const Args& a) -> R { return encoded(save_draft(a.state(), a.text("id")), serialize_article); }},
      {"data_path", {},
       [](const Args&) -> R {
         // No parameters, so this runs without a registered state and even with a bytes payload.
         return encoded(data_path(), [](const std::string& path) { return json_text(path); });
       }},
      {"updater_configured", {}, [](const Args&) -> R { return json_bool(true); }},
  };
  return table;
}

}  // namespace

std::optional<Answer> dispatch_command(const Env& env, const Call& call) {
  // Entry point for the shell; a nullopt answer means the shell answers not_found_text itself.
  return dispatch(command_table(), env, call);
}

}  // namespace quorvel::commands
