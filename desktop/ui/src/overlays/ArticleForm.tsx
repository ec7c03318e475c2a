// Creates or edits an article: the fields in euro texts, their checks on submit, the input in
// cents for create_article or edit_article, and a guard against losing unsaved edits on close.

import { useEffect, useId, useRef, useState } from "react";
import { useForm, type FieldErrors } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import type { Article, ArticleInput } from "../types";
import { Confirmation } from "../components/Confirmation";
import { Dialog } from "../components/Dialog";
import { isUnreadableDate, readingDateInputs } from "../lib/dateInputs";
import { moveFocus } from "../lib/focus";
import {
  articleFormSchema,
  buildInput,
  checkInput,
  fieldOrder,
  initialValues,
  INPUT_REFUSED,
  NEW_ARTICLE_STATUS,
  platformOptions,
  type ArticleFormValues,
  type MoneyField,
} from "./articleFormRules";
import "../styles/article-overlays.css";

export interface ArticleFormProps {
  article?: Article;
  platforms: string[];
  onSave: (input: ArticleInput) => Promise<boolean>;
  onClose: () => void;
  busy: boolean;
}

const moneyLabels: [MoneyField, string][] = [
  ["askingPrice", "Geplanter Verkaufspreis"],
  ["purchasePrice", "Einkaufspreis"],
  ["purchaseShipping", "Einkaufsversand"],
  ["preparation", "Vorbereitung"],
  ["packaging", "Verpackung"],
  ["otherCosts", "Sonstige Kosten"],
];

const dateFields = ["purchasedAt", "listedAt"] as const;

export function ArticleForm({ article, platforms, onSave, onClose, busy }: ArticleFormProps) {
  // The form starts from the stored values each time it opens; they are also the measure of
  // "unchanged" when the user asks to close.
  const [initial] = useState(() => initialValues(article));
  const [options] = useState(() => platformOptions(platforms, article?.platform ?? ""));
  const [confirming, setConfirming] = useState(false);
  const formRef = useRef<HTMLFormElement>(null);
  const idPrefix = useId();
  const idOf = (field: keyof ArticleFormValues) => `${idPrefix}-${field}`;
  const status = article?.status ?? NEW_ARTICLE_STATUS;

  const {
    register,
    handleSubmit,
    getValues,
    getFieldState,
    setError,
    clearErrors,
    watch,
    formState: { errors },
  } = useForm<ArticleFormValues>({
    defaultValues: initial,
    resolver: readingDateInputs(zodResolver(articleFormSchema), dateFields),
    mode: "onSubmit",
    reValidateMode: "onChange",
    shouldFocusError: false,
  });

  // At once, not through the form library's deferred focus, so the order of focus moves is plain.
  const focusField = (field: keyof ArticleFormValues) => {
    const control = formRef.current?.elements.namedItem(field);
    if (control instanceof HTMLElement) moveFocus(control);
  };

  // Runs after the dialog's own first focus (a parent's effect follows its child's), so the
  // name field, not the dialog's close button, has the focus when the form opens.
  useEffect(() => {
    focusField("name");
  }, []);

  // "Bitte Eingaben prüfen." stands under the name for the whole input (an amount above the
  // limit, say), so it goes with any edit after which the input passes, not only the name's.
  useEffect(() => {
    const subscription = watch((values) => {
      if (getFieldState("name").error?.type !== "input") return;
      if (checkInput(buildInput(values as ArticleFormValues, status))) clearErrors("name");
    });
    return () => subscription.unsubscribe();
  }, [watch, getFieldState, clearErrors, status]);

  const requestClose = () => {
    // A date typed so far that names no day still reads as empty, but it is input all the same.
    const changed =
      fieldOrder.some((field) => getValues(field) !== initial[field]) ||
      dateFields.some((field) => isUnreadableDate(formRef.current?.elements.namedItem(field)));
    if (changed) setConfirming(true);
    else onClose();
  };

  const onValid = async (values: ArticleFormValues) => {
    const input = checkInput(buildInput(values, status));
    if (!input) {
      setError("name", { type: "input", message: INPUT_REFUSED });
      focusField("name");
      return;
    }
    await onSave(input);
  };

  const onInvalid = (failed: FieldErrors<ArticleFormValues>) => {
    const first = fieldOrder.find((field) => failed[field]);
    if (first) focusField(first);
  };

  const invalid = (field: keyof ArticleFormValues) => (errors[field] ? true : undefined);
  const message = (field: keyof ArticleFormValues) => {
    const text = errors[field]?.message;
    return text ? <span className="field-error">{text}</span> : null;
  };

  return (
    <Dialog title={article ? "Artikel bearbeiten" : "Artikel erfassen"} onClose={requestClose} wide>
      <form ref={formRef} className="entry-form article-form" noValidate onSubmit={handleSubmit(onValid, onInvalid)}>
        <div className="form-grid">
          <div className="field field-wide">
            <label htmlFor={idOf("name")}>Name </label>
            <input id={idOf("name")}
              type="text"
              placeholder="z. B. Wollmantel marine"
              aria-invalid={invalid("name")}
              {...register("name")}
            />
            {message("name")}
          </div>
          <div className="field">
            <label htmlFor={idOf("category")}>Kategorie </label>
            <input id={idOf("category")} type="text" placeholder="z. B. Kleidung" aria-invalid={invalid("category")} {...register("category")} />
            {message("category")}
          </div>
          <div className="field">
            <label htmlFor={idOf("platform")}>Plattform </label>
            <select id={idOf("platform")} aria-invalid={invalid("platform")} {...register("platform")}>
              <option value="">Keine Plattform</option>
              {options.map((p) => (
                <option key={p} value={p}>
                  {p}
                </option>
              ))}
            </select>
            {message("platform")}
          </div>
          <div className="field">
            <label htmlFor={idOf("sku")}>SKU / interne Kennung </label>
            <input id={idOf("sku")} type="text" placeholder="Optional" aria-invalid={invalid("sku")} {...register("sku")} />
            {message("sku")}
          </div>
          <div className="field">
            <label htmlFor={idOf("sourceUrl")}>Quell- oder Angebotslink </label>
            <input id={idOf("sourceUrl")}
              type="url"
              placeholder="https://…"
              aria-invalid={invalid("sourceUrl")}
              {...register("sourceUrl")}
            />
            {message("sourceUrl")}
          </div>
          <div className="field">
            <label htmlFor={idOf("purchasedAt")}>Einkaufsdatum </label>
            <input id={idOf("purchasedAt")} type="date" aria-invalid={invalid("purchasedAt")} {...register("purchasedAt")} />
            {message("purchasedAt")}
          </div>
          <div className="field">
            <label htmlFor={idOf("listedAt")}>Online seit </label>
            <input id={idOf("listedAt")} type="date" aria-invalid={invalid("listedAt")} {...register("listedAt")} />
            {message("listedAt")}
          </div>
        </div>

        <h3 className="form-section-title">Preise &amp; Kosten</h3>
        <p className="form-hint">Alle Beträge in Euro. Prognosen verwenden den geplanten Verkaufspreis.</p>
        <div className="form-grid money-grid">
          {moneyLabels.map(([field, label]) => (
            <div key={field} className="field">
              <label htmlFor={idOf(field)}>{label}</label>
              <span className="money-input">
                <input id={idOf(field)} type="text" inputMode="decimal" aria-invalid={invalid(field)} {...register(field)} />
              </span>
              {message(field)}
            </div>
          ))}
        </div>

        <div className="field field-wide article-notes">
          <label htmlFor={idOf("notes")}>Notizen</label>
          <textarea id={idOf("notes")}
            rows={3}
            placeholder="Zustand, Maße oder Hinweise"
            aria-invalid={invalid("notes")}
            {...register("notes")}
          />
          {message("notes")}
        </div>

        <div className="form-footer">
          <span className="form-hint">{article ? `Status: ${status}` : "Startet im Bestand"}</span>
          <div className="form-footer-buttons">
            <button type="button" className="button button-secondary" onClick={requestClose}>
              Abbrechen
            </button>
            <button type="submit" className="button button-primary" disabled={busy}>
              {busy ? "Speichert …" : article ? "Änderungen speichern" : "Artikel speichern"}
            </button>
          </div>
        </div>
      </form>

      {confirming && (
        <Confirmation className="inline-confirm" label="Ungespeicherte Änderungen" onCancel={() => setConfirming(false)}>
          <strong>Änderungen verwerfen?</strong>
          <p>Deine Eingaben sind noch nicht gespeichert.</p>
          <div className="form-footer-buttons">
            <button type="button" className="button button-secondary" onClick={() => setConfirming(false)}>
              Weiter bearbeiten
            </button>
            <button type="button" className="button button-danger" onClick={onClose}>
              Verwerfen
            </button>
          </div>
        </Confirmation>
      )}
    </Dialog>
  );
}
