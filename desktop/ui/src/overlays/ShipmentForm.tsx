// Records or corrects the shipment of an active sale: date, carrier and tracking number. The
// first shipment of a paid article marks it as shipped; a later one replaces the data.

import { useId, useState } from "react";
import { useForm } from "react-hook-form";
import type { Sale } from "../types";
import { Dialog } from "../components/Dialog";
import {
  CARRIER_MAX_LENGTH,
  TRACKING_MAX_LENGTH,
  shipmentFormDefaults,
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
  const { register, handleSubmit } = useForm<ShipmentFormValues>({ defaultValues: defaults });

  const submit = handleSubmit(async (values) => {
    await onSave(...toShipmentArgs(values));
  });

  return (
    <Dialog title={sale.shippedAt ? "Versand bearbeiten" : "Versand erfassen"} onClose={onClose}>
      <form className="entry-form shipment-form" noValidate onSubmit={(event) => void submit(event)}>
        <p className="form-hint">
          Das Versanddatum markiert den bezahlten Artikel als versendet. Dienst und Sendungsnummer sind optional.
        </p>
        <div className="form-grid">
          <div className="field">
            <label htmlFor={`${ids}-shippedAt`}>Versanddatum</label>
            <input id={`${ids}-shippedAt`} type="date" required {...register("shippedAt")} />
          </div>
          <div className="field">
            <label htmlFor={`${ids}-carrier`}>Versanddienst</label>
            <input
              id={`${ids}-carrier`}
              type="text"
              maxLength={CARRIER_MAX_LENGTH}
              placeholder="z. B. DHL"
              {...register("carrier")}
            />
          </div>
          <div className="field field-wide">
            <label htmlFor={`${ids}-tracking`}>Sendungsnummer</label>
            <input
              id={`${ids}-tracking`}
              type="text"
              maxLength={TRACKING_MAX_LENGTH}
              placeholder="Optional"
              autoComplete="off"
              {...register("tracking")}
            />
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
