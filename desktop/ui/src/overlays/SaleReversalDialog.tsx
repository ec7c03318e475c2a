// Ends an active sale as a return or a cancellation. For now it shows its dialog; the note
// and the confirmation follow.

import type { Sale } from "../types";
import { Dialog } from "../components/Dialog";

export interface SaleReversalDialogProps {
  mode: "return" | "cancel";
  sale: Sale;
  onSave: (note: string) => Promise<boolean>;
  onClose: () => void;
  busy: boolean;
}

export function SaleReversalDialog({ mode, onClose }: SaleReversalDialogProps) {
  return <Dialog title={mode === "return" ? "Rückgabe erfassen" : "Verkauf stornieren"} onClose={onClose} />;
}
