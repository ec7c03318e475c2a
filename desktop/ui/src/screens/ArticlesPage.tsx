// The inventory list with search, filters, saved views and bulk status changes.
// For now it shows its heading; the list follows.

import type { Article, LoadDataResult } from "../types";
import type { RunAction } from "../app/useFrameData";
import { PageHeading } from "../components/PageHeading";
import { isActiveStatus } from "../lib/statuses";

export interface ArticlesPageProps {
  data: LoadDataResult;
  onCreate: () => void;
  onSelect: (article: Article) => void;
  action: RunAction;
  busy: boolean;
}

export function ArticlesPage({ data }: ArticlesPageProps) {
  const active = data.articles.filter((a) => isActiveStatus(a.status)).length;
  return (
    <section className="page articles-page">
      <PageHeading
        eyebrow="DEIN INVENTAR"
        title="Artikel"
        subtitle={`${data.articles.length} Artikel erfasst · ${active} aktiv`}
      />
    </section>
  );
}
