// The user's tasks with due dates and article links. For now it shows its heading; the form
// and the list follow.

import type { LoadDataResult } from "../types";
import type { RunAction } from "../app/useFrameData";
import { PageHeading } from "../components/PageHeading";

export interface TasksPageProps {
  data: LoadDataResult;
  action: RunAction;
  busy: boolean;
  openArticle: (articleId: string) => void;
}

export function TasksPage(_props: TasksPageProps) {
  return (
    <section className="page operations-page">
      <PageHeading
        eyebrow="NÄCHSTE SCHRITTE"
        title="Aufgaben"
        subtitle="Plane Inserate, Versand und Nachbereitung mit Terminen und Artikelbezug."
      />
    </section>
  );
}
