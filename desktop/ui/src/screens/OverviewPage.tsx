// The start page: this month's figures, tied-up capital, next steps and the latest changes.
// For now it shows its heading; the figures follow.

import type { Article, LoadDataResult } from "../types";
import { PageHeading } from "../components/PageHeading";
import { monthLabel, monthKey, todayLocal } from "../lib/dates";

export interface OverviewPageProps {
  data: LoadDataResult;
  openArticles: () => void;
  openTasks: () => void;
  selectArticle: (article: Article) => void;
}

export function OverviewPage(_props: OverviewPageProps) {
  return (
    <section className="page overview-page">
      <PageHeading
        eyebrow="DEIN ARBEITSPLATZ"
        title="Übersicht"
        subtitle="Was aus deinen Artikeln geworden ist – und was als Nächstes ansteht."
      >
        <span className="period-label">{monthLabel(monthKey(todayLocal()))}</span>
      </PageHeading>
    </section>
  );
}
