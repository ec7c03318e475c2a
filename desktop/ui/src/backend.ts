// One typed function per core command; screens call these, never invoke directly.
// Commands that answer null on success complete with no value, so that only a cancelled file
// dialog (exportFile, previewImport, selectBackupFolder) yields null.

import { invoke } from "./ipc";
import type {
  Article,
  ArticleInput,
  ArticleStatus,
  Expense,
  ExpenseInput,
  ExportKind,
  ImportPreview,
  LoadDataResult,
  Sale,
  SaleInput,
  SavedView,
  Settings,
  SettingsPatch,
  Task,
  TaskInput,
} from "./types";

function call<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return invoke(cmd, args) as Promise<T>;
}

/** For the commands whose success answer is null: completes with undefined. */
async function done(cmd: string, args: Record<string, unknown> = {}): Promise<void> {
  await invoke(cmd, args);
}

export const backend = {
  load: () => call<LoadDataResult>("load_data"),
  saveExpense: (id: string | null, input: ExpenseInput) => call<Expense>("save_expense", { id, input }),
  deleteExpense: (id: string) => done("delete_expense", { id }),
  saveTask: (id: string | null, input: TaskInput) => call<Task>("save_task", { id, input }),
  completeTask: (id: string, completed: boolean) => call<Task>("complete_task", { id, completed }),
  deleteTask: (id: string) => done("delete_task", { id }),
  createArticle: (input: ArticleInput) => call<Article>("create_article", { input }),
  editArticle: (id: string, input: ArticleInput) => call<Article>("edit_article", { id, input }),
  changeStatus: (id: string, status: ArticleStatus) => call<Article>("change_status", { id, status }),
  bulkChangeStatus: (ids: string[], status: ArticleStatus) =>
    call<number>("bulk_change_status", { ids, status }),
  recordSale: (input: SaleInput) => call<Sale>("record_sale", { input }),
  recordShipment: (saleId: string, carrier: string, tracking: string, shippedAt: string) =>
    call<Sale>("record_shipment", { saleId, carrier, tracking, shippedAt }),
  recordReturn: (saleId: string, note: string) => done("record_return", { saleId, note }),
  cancelSale: (saleId: string, note: string) => done("cancel_sale", { saleId, note }),
  updateSettings: (patch: SettingsPatch) => call<Settings>("update_settings", { patch }),
  saveView: (view: SavedView) => call<Settings>("save_view", { view }),
  deleteView: (id: string) => call<Settings>("delete_view", { id }),
  insertExamples: () => done("insert_examples"),
  removeExamples: () => call<number>("remove_examples"),
  discardDraft: (id: string) => done("discard_draft", { id }),
  saveDraft: (id: string) => call<Article>("save_draft", { id }),
  exportFile: (kind: ExportKind) => call<string | null>("export_file", { kind }),
  previewImport: () => call<ImportPreview | null>("preview_import"),
  confirmImport: () => call<string>("confirm_import"),
  dataPath: () => call<string>("data_path"),
  selectBackupFolder: () => call<string | null>("select_backup_folder"),
  updaterConfigured: () => call<boolean>("updater_configured"),
  updateCheckDue: () => call<boolean>("update_check_due"),
};

export type Backend = typeof backend;
