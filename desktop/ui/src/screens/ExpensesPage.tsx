// Business expenses that belong to no article. For now it shows its heading; the form,
// the list and the sums follow.

import type { LoadDataResult } from "../types";
import type { RunAction } from "../app/useFrameData";
import { PageHeading } from "../components/PageHeading";

export interface ExpensesPageProps {
  data: LoadDataResult;
  action: RunAction;
  busy: boolean;
}

export function ExpensesPage(_props: ExpensesPageProps) {
  return (
    <section className="page operations-page">
      <PageHeading
        eyebrow="KOSTEN IM BLICK"
        title="Betriebsausgaben"
        subtitle="Erfasse zusätzliche Kosten wie Material, Fahrten und Software."
      />
    </section>
  );
}
