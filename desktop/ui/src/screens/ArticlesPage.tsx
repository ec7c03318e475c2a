// The inventory list: search, filters, sort and saved views over all articles, and the bulk
// panel that puts up to 200 of the hits online or archives them. Everything shown is computed
// from the frame's last load_data answer; search, filters, sort and the selection live only as
// long as the screen is shown. A row opens the frame's article drawer, "Neuer Artikel" its form.

import { useMemo, useState } from "react";
import { Plus } from "lucide-react";
import type { Article, ArticleStatus, LoadDataResult, SavedView } from "../types";
import type { RunAction } from "../app/useFrameData";
import { useToday } from "../app/today";
import { backend } from "../backend";
import { PageHeading } from "../components/PageHeading";
import { EmptyState } from "../components/EmptyState";
import {
  activeArticleCount,
  articleHits,
  BULK_LIMIT,
  canBulkArchive,
  categoryOptions,
  initialQuery,
  platformOptions,
  queryOfView,
  selectedHits,
  toggleSelection,
  type ListQuery,
} from "./articles/articleList";
import { ArticleTable } from "./articles/ArticleTable";
import { BulkPanel } from "./articles/BulkPanel";
import { ListControls } from "./articles/ListControls";
import { SaveViewDialog } from "./articles/SaveViewDialog";
import "../styles/articles.css";

export interface ArticlesPageProps {
  data: LoadDataResult;
  onCreate: () => void;
  onSelect: (article: Article) => void;
  action: RunAction;
  busy: boolean;
}

export function ArticlesPage({ data, onCreate, onSelect, action, busy }: ArticlesPageProps) {
  const [list, setList] = useState<ListQuery>(initialQuery);
  const [bulkMode, setBulkMode] = useState(false);
  const [selection, setSelection] = useState<string[]>([]);
  const [confirmArchive, setConfirmArchive] = useState(false);
  const [saveViewOpen, setSaveViewOpen] = useState(false);
  const [viewName, setViewName] = useState("");

  const { articles } = data;
  const today = useToday();
  // Kept across renders: the busy flag, a drawer or a tick in the bulk panel redraws the screen
  // without a new answer or a new search, and need not filter and sort the book again. The
  // periods count from today, so a turning day works them out again.
  const hits = useMemo(() => articleHits(articles, list, new Date()), [articles, list, today]);
  const selected = useMemo(() => selectedHits(hits, selection), [hits, selection]);
  // The archive question stands for the selected hits as they are now; once they cannot be
  // archived (none left, or one already archived) it closes and stays closed.
  if (confirmArchive && !canBulkArchive(selected)) setConfirmArchive(false);

  const toggleBulkMode = () => {
    setBulkMode((on) => !on);
    setSelection([]);
    setConfirmArchive(false);
  };

  const bulkChange = async (status: ArticleStatus) => {
    const ids = selected.map((a) => a.id);
    const done = await action(() => backend.bulkChangeStatus(ids, status), `${ids.length} Artikel aktualisiert.`);
    if (done) {
      setSelection([]);
      setConfirmArchive(false);
    }
  };

  const saveView = async (name: string) => {
    const view: SavedView = { id: "", name, ...list };
    const done = await action(() => backend.saveView(view), "Ansicht gespeichert.");
    if (done) {
      setSaveViewOpen(false);
      setViewName("");
    }
  };

  const resetFilters = () => setList((current) => ({ ...initialQuery, sort: current.sort }));

  return (
    <section className="page articles-page">
      <PageHeading
        eyebrow="DEIN INVENTAR"
        title="Artikel"
        subtitle={`${articles.length} Artikel erfasst · ${activeArticleCount(articles)} aktiv`}
      >
        <div className="article-heading-actions">
          <button type="button" className="button button-secondary" onClick={toggleBulkMode}>
            {bulkMode ? "Auswahl schließen" : "Sammelaktionen"}
          </button>
          <button type="button" className="button button-primary desktop-action" onClick={onCreate}>
            <Plus size={16} aria-hidden="true" /> Neuer Artikel
          </button>
        </div>
      </PageHeading>

      {bulkMode && (
        <BulkPanel
          hits={hits}
          selection={selection}
          selected={selected}
          busy={busy}
          confirmOpen={confirmArchive}
          onSelectAll={() => {
            if (hits.length <= BULK_LIMIT) setSelection(hits.map((a) => a.id));
          }}
          onClear={() => setSelection([])}
          onToggle={(id) => setSelection((current) => toggleSelection(current, id))}
          onOnline={() => void bulkChange("Online")}
          onAskArchive={() => setConfirmArchive(true)}
          onCancelArchive={() => setConfirmArchive(false)}
          onArchive={() => void bulkChange("Archiviert")}
        />
      )}

      <div className="table-panel">
        <ListControls
          value={list}
          onChange={setList}
          hitCount={hits.length}
          platforms={platformOptions(articles)}
          categories={categoryOptions(articles)}
          views={data.settings.savedViews}
          busy={busy}
          onApplyView={(view) => setList(queryOfView(view))}
          onDeleteView={(view) => void action(() => backend.deleteView(view.id), "Ansicht gelöscht.")}
          onOpenSaveView={() => setSaveViewOpen(true)}
        />
        {hits.length > 0 ? (
          <ArticleTable hits={hits} sales={data.sales} onSelect={onSelect} />
        ) : articles.length === 0 ? (
          <EmptyState
            level={2}
            title="Dein Bestand beginnt hier"
            body="Erfasse deinen ersten Artikel. Preise und Kosten kannst du später ergänzen."
            action={
              <button type="button" className="button button-primary" onClick={onCreate}>
                <Plus size={16} aria-hidden="true" /> Artikel erfassen
              </button>
            }
          />
        ) : (
          <EmptyState
            level={2}
            title="Keine passenden Artikel"
            body="Passe Suche oder Filter an, um Artikel zu finden."
            action={
              <button type="button" className="button button-secondary" onClick={resetFilters}>
                Filter zurücksetzen
              </button>
            }
          />
        )}
      </div>

      {saveViewOpen && (
        <SaveViewDialog
          name={viewName}
          onNameChange={setViewName}
          onSave={(name) => void saveView(name)}
          onClose={() => setSaveViewOpen(false)}
          busy={busy}
        />
      )}
    </section>
  );
}
