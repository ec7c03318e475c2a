// The shipment form's fields, their rules and what it hands on. The date is required and follows
// the page's date rule; carrier and tracking number are measured as the core measures them, in
// bytes of UTF-8 of the trimmed text that is sent.

import "../lib/zodConfig";
import { z } from "zod";
import type { Sale } from "../types";
import { todayLocal } from "../lib/dates";
import { dateRule } from "../lib/dateRule";
import { fitsBytes, tooLongMessage } from "../lib/textLimits";

export const CARRIER_MAX_LENGTH = 80;
export const TRACKING_MAX_LENGTH = 120;
export const SHIPMENT_DATE_MISSING = "Versanddatum fehlt.";
export const SHIPMENT_DATE_INVALID = "Bitte ein gültiges Versanddatum eingeben.";

export const shipmentFormSchema = z.object({
  shippedAt: dateRule({ invalid: SHIPMENT_DATE_INVALID, missing: SHIPMENT_DATE_MISSING }),
  carrier: z
    .string()
    .refine((text) => fitsBytes(text.trim(), CARRIER_MAX_LENGTH), {
      message: tooLongMessage("Versanddienst", CARRIER_MAX_LENGTH),
    }),
  tracking: z
    .string()
    .refine((text) => fitsBytes(text.trim(), TRACKING_MAX_LENGTH), {
      message: tooLongMessage("Sendungsnummer", TRACKING_MAX_LENGTH),
    }),
});

export type ShipmentFormValues = z.infer<typeof shipmentFormSchema>;

/** The stored shipment data, or today's local date for a sale not shipped yet. */
export function shipmentFormDefaults(sale: Sale, now: Date = new Date()): ShipmentFormValues {
  return {
    shippedAt: sale.shippedAt || todayLocal(now),
    carrier: sale.shippingCarrier,
    tracking: sale.trackingNumber,
  };
}

/** The arguments of the shipment command: carrier and tracking trimmed, the date as typed. */
export function toShipmentArgs(values: ShipmentFormValues): [carrier: string, tracking: string, shippedAt: string] {
  return [values.carrier.trim(), values.tracking.trim(), values.shippedAt];
}
