// Creates or edits an article. For now it shows its dialog; the fields follow.

import type { Article, ArticleInput } from "../types";
import { Dialog } from "../components/Dialog";

export interface ArticleFormProps {
  article?: Article;
  platforms: string[];
  onSave: (input: ArticleInput) => Promise<boolean>;
  onClose: () => void;
  busy: boolean;
}

export function ArticleForm({ article, onClose }: ArticleFormProps) {
  return <Dialog title={article ? "Artikel bearbeiten" : "Artikel erfassen"} onClose={onClose} wide />;
}
