// Revenue, costs and profit of one month, by platform and category, and the age of the stock.
// For now it shows its heading; the month selection and the figures follow.

import type { LoadDataResult } from "../types";
import { PageHeading } from "../components/PageHeading";

export interface AnalysisPageProps {
  data: LoadDataResult;
}

export function AnalysisPage(_props: AnalysisPageProps) {
  return (
    <section className="page analysis-page">
      <PageHeading
        eyebrow="DEINE ZAHLEN"
        title="Auswertung"
        subtitle="Klare Ergebnisse aus erfassten Verkäufen und zusätzlichen Betriebsausgaben. Keine Steuerberechnung."
      />
    </section>
  );
}
