// The shipment form's fields and what it hands on. The page applies no rule of its own: the
// core checks the lengths in bytes and the date, and refuses with its own message.

import type { Sale } from "../types";
import { todayLocal } from "../lib/dates";

export const CARRIER_MAX_LENGTH = 80;
export const TRACKING_MAX_LENGTH = 120;

export interface ShipmentFormValues {
  shippedAt: string;
  carrier: string;
  tracking: string;
}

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
