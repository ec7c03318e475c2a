// The root of the page: loading and failure view, onboarding, and the frame with sidebar, top
// bar, banners, the current page and the overlays that float above it. The page keeps no data
// of its own beyond the last load_data answer.

import { useCallback, useEffect, useRef, useState } from "react";
import type { Article, Draft, Sale, SettingsPatch } from "../types";
import { backend } from "../backend";
import { articlesById, historyOfArticle, salesById, salesOfArticle } from "../lib/bookIndex";
import { Notice } from "../components/Notice";
import { ErrorBanner, FrameErrorProvider, useFrameErrorHold } from "../components/FrameError";
import { Onboarding } from "../screens/Onboarding";
import { OverviewPage } from "../screens/OverviewPage";
import { ArticlesPage } from "../screens/ArticlesPage";
import { ExpensesPage } from "../screens/ExpensesPage";
import { TasksPage } from "../screens/TasksPage";
import { AnalysisPage } from "../screens/AnalysisPage";
import { BackupsPage } from "../screens/BackupsPage";
import { SettingsPage } from "../screens/SettingsPage";
import { ArticleDrawer } from "../overlays/ArticleDrawer";
import { ArticleForm } from "../overlays/ArticleForm";
import { SaleForm } from "../overlays/SaleForm";
import { ShipmentForm } from "../overlays/ShipmentForm";
import { SaleReversalDialog } from "../overlays/SaleReversalDialog";
import { DraftReview } from "../overlays/DraftReview";
import { UpdateBanner } from "../update/UpdateBanner";
import { useUpdateFlow } from "../update/useUpdateFlow";
import { LoadingView } from "./LoadingView";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import { useFrameData } from "./useFrameData";
import { useFocusRescue } from "./useFocusRescue";
import { TodayProvider } from "./today";
import { useFocusInSight } from "./useFocusInSight";
import type { PageKey } from "./pages";

export function AppShell() {
  const { data, error, setError, notice, setNotice, busy, reloadData, runAction } = useFrameData();
  const [page, setPage] = useState<PageKey>("Übersicht");
  const [selected, setSelected] = useState<Article | null>(null);
  const [formTarget, setFormTarget] = useState<"new" | Article | null>(null);
  const [saleArticle, setSaleArticle] = useState<Article | null>(null);
  const [shipmentSale, setShipmentSale] = useState<Sale | null>(null);
  const [returnSale, setReturnSale] = useState<Sale | null>(null);
  const [cancellationSale, setCancellationSale] = useState<Sale | null>(null);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const menuButton = useRef<HTMLButtonElement>(null);
  useFocusRescue(busy);
  useFocusInSight(notice);

  const showNotice = useCallback((text: string) => setNotice(text), [setNotice]);
  const clearError = useCallback(() => setError(""), [setError]);
  const { hold: errorHold, dialogOpen } = useFrameErrorHold(error, clearError);
  const updates = useUpdateFlow(showNotice, clearError);
  const { checkForUpdate } = updates;

  useEffect(() => {
    void reloadData();
    void checkForUpdate(false);
  }, [reloadData, checkForUpdate]);

  if (!data) return <LoadingView error={error} onRetry={() => void reloadData()} />;

  if (!data.settings.onboarded) {
    const onComplete = async (choices: SettingsPatch, withExamples: boolean) => {
      const done = await runAction(async () => {
        await backend.updateSettings({ ...choices, onboarded: true });
        if (withExamples) await backend.insertExamples();
      }, "Einrichtung abgeschlossen.");
      if (done) setPage(withExamples ? "Übersicht" : "Artikel");
    };
    return (
      <>
        <Onboarding
          initial={data.settings}
          onComplete={(choices, withExamples) => void onComplete(choices, withExamples)}
          error={error}
          busy={busy}
        />
        {notice && <Notice message={notice} onClose={() => setNotice("")} />}
      </>
    );
  }

  const navigate = (key: PageKey) => {
    setPage(key);
    setSidebarOpen(false);
    setSelected(null);
  };
  const findArticle = (a: Article) => articlesById(data.articles).get(a.id) ?? a;
  const findSale = (s: Sale) => salesById(data.sales).get(s.id) ?? s;

  const renderPage = () => {
    switch (page) {
      case "Übersicht":
        return (
          <OverviewPage
            data={data}
            openArticles={() => setPage("Artikel")}
            openTasks={() => setPage("Aufgaben")}
            selectArticle={setSelected}
          />
        );
      case "Artikel":
        return (
          <ArticlesPage
            data={data}
            onCreate={() => setFormTarget("new")}
            onSelect={setSelected}
            action={runAction}
            busy={busy}
          />
        );
      case "Betriebsausgaben":
        return <ExpensesPage data={data} action={runAction} busy={busy} />;
      case "Aufgaben":
        return (
          <TasksPage
            data={data}
            action={runAction}
            busy={busy}
            openArticle={(id) => {
              const article = articlesById(data.articles).get(id);
              if (article) setSelected(article);
            }}
          />
        );
      case "Auswertung":
        return <AnalysisPage data={data} />;
      case "Backups":
        return <BackupsPage data={data} action={runAction} busy={busy} />;
      case "Einstellungen":
        return (
          <SettingsPage
            data={data}
            action={runAction}
            busy={busy}
            update={updates.update}
            updateStatus={updates.updateStatus}
            updateProgress={updates.updateProgress}
            updateError={updates.updateError}
            lastUpdateCheck={updates.lastUpdateCheck}
            onCheckUpdates={() => void updates.checkForUpdate(true)}
            onInstallUpdate={() => void updates.installUpdate()}
          />
        );
    }
  };

  const drawerArticle = selected ? findArticle(selected) : null;

  // Inside the frame every dialog can show the error text, which it would otherwise cover.
  const frame = (
    <div className="app-shell">
      <Sidebar
        page={page}
        open={sidebarOpen}
        onNavigate={navigate}
        onClose={() => setSidebarOpen(false)}
        menuButton={menuButton}
      />
      <div className="main-column">
        <TopBar
          page={page}
          draftCount={data.drafts.length}
          sidebarOpen={sidebarOpen}
          menuButton={menuButton}
          onToggleSidebar={() => setSidebarOpen((open) => !open)}
          onReviewDraft={() => setDraft(data.drafts[0] ?? null)}
          onNewArticle={() => setFormTarget("new")}
        />
        <main className="content">
          {/* While a dialog covers the content, the topmost dialog shows the error instead. */}
          {error && !dialogOpen && <ErrorBanner message={error} onClose={clearError} holdsPage />}
          <UpdateBanner flow={updates} />
          {renderPage()}
        </main>
      </div>

      {drawerArticle && (
        <ArticleDrawer
          article={drawerArticle}
          sales={salesOfArticle(data.sales, drawerArticle.id)}
          history={historyOfArticle(data.history, drawerArticle.id)}
          onClose={() => setSelected(null)}
          onEdit={() => {
            setFormTarget(drawerArticle);
            setSelected(null);
          }}
          onSale={() => {
            setSaleArticle(drawerArticle);
            setSelected(null);
          }}
          onShipment={setShipmentSale}
          onReturn={setReturnSale}
          onCancelSale={setCancellationSale}
          action={runAction}
          busy={busy}
        />
      )}
      {formTarget && (
        <ArticleForm
          article={formTarget === "new" ? undefined : formTarget}
          platforms={data.settings.platforms}
          onSave={async (input) => {
            const done =
              formTarget === "new"
                ? await runAction(() => backend.createArticle(input), "Artikel erfasst.")
                : await runAction(() => backend.editArticle(formTarget.id, input), "Artikel gespeichert.");
            if (done) setFormTarget(null);
            return done;
          }}
          onClose={() => setFormTarget(null)}
          busy={busy}
        />
      )}
      {saleArticle && (
        <SaleForm
          article={saleArticle}
          onSave={async (input) => {
            const done = await runAction(() => backend.recordSale(input), "Verkauf erfasst.");
            if (done) setSaleArticle(null);
            return done;
          }}
          onClose={() => setSaleArticle(null)}
          busy={busy}
        />
      )}
      {shipmentSale && (
        <ShipmentForm
          sale={findSale(shipmentSale)}
          onSave={async (carrier, tracking, shippedAt) => {
            const done = await runAction(
              () => backend.recordShipment(shipmentSale.id, carrier, tracking, shippedAt),
              "Versand gespeichert.",
            );
            if (done) setShipmentSale(null);
            return done;
          }}
          onClose={() => setShipmentSale(null)}
          busy={busy}
        />
      )}
      {returnSale && (
        <SaleReversalDialog
          mode="return"
          sale={returnSale}
          onSave={async (note) => {
            const done = await runAction(() => backend.recordReturn(returnSale.id, note), "Rückgabe dokumentiert.");
            if (done) setReturnSale(null);
            return done;
          }}
          onClose={() => setReturnSale(null)}
          busy={busy}
        />
      )}
      {cancellationSale && (
        <SaleReversalDialog
          mode="cancel"
          sale={cancellationSale}
          onSave={async (note) => {
            const done = await runAction(() => backend.cancelSale(cancellationSale.id, note), "Verkauf storniert.");
            if (done) setCancellationSale(null);
            return done;
          }}
          onClose={() => setCancellationSale(null)}
          busy={busy}
        />
      )}
      {draft && <DraftReview draft={draft} onClose={() => setDraft(null)} action={runAction} busy={busy} />}
      {notice && <Notice message={notice} onClose={() => setNotice("")} />}
    </div>
  );
  // The frame's screens and dialogs count by one local day, which turns at midnight by itself.
  return (
    <FrameErrorProvider value={errorHold}>
      <TodayProvider>{frame}</TodayProvider>
    </FrameErrorProvider>
  );
}
