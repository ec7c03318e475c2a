// Records or corrects the shipment of an active sale. For now it shows its dialog; the fields follow.

import type { Sale } from "../types";
import { Dialog } from "../components/Dialog";

export interface ShipmentFormProps {
  sale: Sale;
  onSave: (carrier: string, tracking: string, shippedAt: string) => Promise<boolean>;
  onClose: () => void;
  busy: boolean;
}

export function ShipmentForm({ sale, onClose }: ShipmentFormProps) {
  return <Dialog title={sale.shippedAt ? "Versand bearbeiten" : "Versand erfassen"} onClose={onClose} />;
}
