// Records or corrects the shipment of an active sale: date, carrier and tracking number. The
// first shipment of a paid article marks it as shipped; a later one replaces the data.

import { useCallback, useId, useRef, useState } from "react";
import { useForm } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import type { Sale } from "../types";
import { Dialog } from "../components/Dialog";
import { readingDateInputs } from "../lib/dateInputs";
import { useProposedDay } from "../app/today";
import { focusFirstField } from "../lib/focus";
import {
  CARRIER_MAX_LENGTH,
  TRACKING_MAX_LENGTH,
  shipmentFormDefaults,
  shipmentFormSchema,
  toShipmentArgs,
  type ShipmentFormValues,
} from "./shipmentFormModel";
import "../styles/sales.css";

export interface ShipmentFormProps {
  sale: Sale;
  onSave: (carrier: string, tracking: string, shippedAt: string) => Promise<boolean>;
  onClose: () => void;
  busy: boolean;
}

export function ShipmentForm({ sale, onSave, onClose, busy }: ShipmentFormProps) {
  const ids = useId();
  const [defaults] = useState(() => shipmentFormDefaults(sale));
  const {
    register,
    handleSubmit,
    getValues,
    setValue,
    formState: { errors },
  } = useForm<ShipmentFormValues>({
    defaultValues: defaults,
    // A typed day that does not exist reads as empty; the rules must see it was typed.
    resolver: readingDateInputs(zodResolver(shipmentFormSchema), ["shippedAt"]),
    mode: "onSubmit",
    reValidateMode: "onChange",
    shouldFocusError: false,
  });
  const formRef = useRef<HTMLFormElement>(null);

  // Today is proposed only for a sale not shipped yet; a stored shipment date stays as it is.
  useProposedDay(
    sale.shippedAt === "",
    useCallback(() => getValues("shippedAt"), [getValues]),
    useCallback((day: string) => setValue("shippedAt", day), [setValue]),
  );

  const submit = handleSubmit(
    async (values) => {
      await onSave(...toShipmentArgs(values));
    },
    (refused) => focusFirstField(formRef.current, Object.keys(refused)),
  );

  return (
    <Dialog title={sale.shippedAt ? "Versand bearbeiten" : "Versand erfassen"} onClose={onClose}>
      <form ref={formRef} className="entry-form shipment-form" noValidate onSubmit={(event) => void submit(event)}>
        <p className="form-hint">
          Das Versanddatum markiert den bezahlten Artikel als versendet. Dienst und Sendungsnummer sind optional.
        </p>
        <div className="form-grid">
          <div className="field">
            <label htmlFor={`${ids}-shippedAt`}>Versanddatum</label>
            <input
              id={`${ids}-shippedAt`}
              type="date"
              required
              aria-invalid={errors.shippedAt ? "true" : undefined}
              {...register("shippedAt")}
            />
            {errors.shippedAt && <span className="field-error">{errors.shippedAt.message}</span>}
          </div>
          <div className="field">
            <label htmlFor={`${ids}-carrier`}>Versanddienst</label>
            <input
              id={`${ids}-carrier`}
              type="text"
              maxLength={CARRIER_MAX_LENGTH}
              placeholder="z. B. DHL"
              aria-invalid={errors.carrier ? "true" : undefined}
              {...register("carrier")}
            />
            {errors.carrier && <span className="field-error">{errors.carrier.message}</span>}
          </div>
          <div className="field field-wide">
            <label htmlFor={`${ids}-tracking`}>Sendungsnummer</label>
            <input
              id={`${ids}-tracking`}
              type="text"
              maxLength={TRACKING_MAX_LENGTH}
              placeholder="Optional"
              autoComplete="off"
              aria-invalid={errors.tracking ? "true" : undefined}
              {...register("tracking")}
            />
            {errors.tracking && <span className="field-error">{errors.tracking.message}</span>}
          </div>
        </div>
        <div className="form-footer">
          <div className="form-footer-buttons">
            <button type="button" className="button button-secondary" onClick={onClose}>
              Abbrechen
            </button>
            <button type="submit" className="button button-primary" disabled={busy}>
              Versand speichern
            </button>
          </div>
        </div>
      </form>
    </Dialog>
  );
}
