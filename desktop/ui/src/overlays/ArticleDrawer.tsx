// One article with its result, data, sales and history, and the next steps of its way.
// For now it shows the article's name, status and path; details and actions follow.

import type { Article, HistoryEvent, Sale } from "../types";
import type { RunAction } from "../app/useFrameData";
import { Dialog } from "../components/Dialog";
import { LedgerStrip } from "../components/LedgerStrip";
import { StatusPill } from "../components/StatusPill";

export interface ArticleDrawerProps {
  article: Article;
  sales: Sale[];
  history: HistoryEvent[];
  onClose: () => void;
  onEdit: () => void;
  onSale: () => void;
  onShipment: (sale: Sale) => void;
  onReturn: (sale: Sale) => void;
  onCancelSale: (sale: Sale) => void;
  action: RunAction;
  busy: boolean;
}

export function ArticleDrawer({ article, onClose }: ArticleDrawerProps) {
  return (
    <Dialog title="Artikeldetails" onClose={onClose} drawer>
      <div className="drawer-scroll">
        <div className="detail-heading">
          <h3>{article.name}</h3>
          <StatusPill status={article.status} />
        </div>
        <LedgerStrip status={article.status} />
      </div>
    </Dialog>
  );
}
