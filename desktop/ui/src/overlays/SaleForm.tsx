// Records the sale of an article. For now it shows its dialog; the fields follow.

import type { Article, SaleInput } from "../types";
import { Dialog } from "../components/Dialog";

export interface SaleFormProps {
  article: Article;
  onSave: (input: SaleInput) => Promise<boolean>;
  onClose: () => void;
  busy: boolean;
}

export function SaleForm({ onClose }: SaleFormProps) {
  return <Dialog title="Verkauf erfassen" onClose={onClose} />;
}
