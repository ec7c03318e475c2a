// Records the sale of an article: the date, the five amounts and a note. The rules run when the
// user submits; after that each message follows the edits. The amounts go to the core as cents.

import { useCallback, useId, useRef, useState } from "react";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import type { Article, SaleInput } from "../types";
import { Dialog } from "../components/Dialog";
import { readingDateInputs } from "../lib/dateInputs";
import { useProposedDay } from "../app/today";
import { focusFirstField } from "../lib/focus";
import { saleFormDefaults, saleFormSchema, saleMoneyFields, toSaleInput, type SaleFormValues } from "./saleFormModel";
import "../styles/sales.css";

export interface SaleFormProps {
  article: Article;
  onSave: (input: SaleInput) => Promise<boolean>;
  onClose: () => void;
  busy: boolean;
}

export function SaleForm({ article, onSave, onClose, busy }: SaleFormProps) {
  const ids = useId();
  // The defaults are fixed when the form opens; only the proposed date follows a turning day.
  const [defaults] = useState(() => saleFormDefaults(article));
  const {
    register,
    handleSubmit,
    setError,
    getValues,
    setValue,
    formState: { errors },
  } = useForm<SaleFormValues>({
    defaultValues: defaults,
    // A typed day that does not exist reads as empty; the rules must see it was typed.
    resolver: readingDateInputs(zodResolver(saleFormSchema), ["soldAt"]),
    mode: "onSubmit",
    reValidateMode: "onChange",
    shouldFocusError: false,
  });
  const formRef = useRef<HTMLFormElement>(null);

  useProposedDay(
    true,
    useCallback(() => getValues("soldAt"), [getValues]),
    useCallback((day: string) => setValue("soldAt", day), [setValue]),
  );

  const submit = handleSubmit(
    async (values) => {
      const result = toSaleInput(article.id, values);
      if (!result.ok) {
        setError(result.field, { message: result.error });
        return;
      }
      await onSave(result.input);
    },
    (refused) => focusFirstField(formRef.current, Object.keys(refused)),
  );

  return (
    <Dialog title="Verkauf erfassen" onClose={onClose}>
      <form ref={formRef} className="entry-form sale-form" noValidate onSubmit={(event) => void submit(event)}>
        <p className="form-hint">
          Für <strong>{article.name}</strong>. Der Vorgang bleibt auch bei einer späteren Rückgabe im Verlauf.
        </p>
        <div className="field">
          <label htmlFor={`${ids}-soldAt`}>{"Verkaufsdatum "}</label>
          <input
            id={`${ids}-soldAt`}
            type="date"
            aria-invalid={errors.soldAt ? "true" : "false"}
            {...register("soldAt")}
          />
          {errors.soldAt && <span className="field-error">{errors.soldAt.message}</span>}
        </div>
        <div className="form-grid money-grid">
          {saleMoneyFields.map(({ name, label }) => (
            <div className="field" key={name}>
              <label htmlFor={`${ids}-${name}`}>{label}</label>
              <div className="money-input">
                <input
                  id={`${ids}-${name}`}
                  type="text"
                  inputMode="decimal"
                  aria-invalid={errors[name] ? "true" : "false"}
                  {...register(name)}
                />
              </div>
              {errors[name] && <span className="field-error">{errors[name].message}</span>}
            </div>
          ))}
        </div>
        <div className="field">
          <label htmlFor={`${ids}-note`}>{"Notiz "}</label>
          <textarea
            id={`${ids}-note`}
            rows={2}
            placeholder="Optional"
            aria-invalid={errors.note ? "true" : "false"}
            {...register("note")}
          />
          {errors.note && <span className="field-error">{errors.note.message}</span>}
        </div>
        <div className="form-footer">
          <span />
          <div className="form-footer-buttons">
            <button type="button" className="button button-secondary" onClick={onClose}>
              Abbrechen
            </button>
            <button type="submit" className="button button-primary" disabled={busy}>
              Verkauf speichern
            </button>
          </div>
        </div>
      </form>
    </Dialog>
  );
}
