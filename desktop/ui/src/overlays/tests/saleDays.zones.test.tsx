// @vitest-environment jsdom
// The days of a sale as the user reads them, in a zone east and one west of UTC (the test script
// runs this file in both): the stored calendar dates of sale and shipment show as those very
// days, and the sale form proposes today's local date.
import { afterEach, describe, expect, it, vi } from "vitest";
import { ArticleDrawer } from "../ArticleDrawer";
import { SaleReversalDialog } from "../SaleReversalDialog";
import { SaleForm } from "../SaleForm";
import { mount } from "../../components/tests/dom";
import { article, sale } from "../../tests/fixtures";
import { BERLIN_FIRST_AT_0030, LOS_ANGELES_EVENING, testZone } from "../../tests/instants";

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

const shipped = sale({ soldAt: "2026-03-01", shippedAt: "2026-03-02", shippingCarrier: "DHL", status: "active" });

describe("the days of a sale", () => {
  it("are the stored days in the drawer's sale card", () => {
    mount(
      <ArticleDrawer
        article={article({ status: "Versendet" })}
        sales={[shipped]}
        history={[]}
        onClose={() => {}}
        onEdit={() => {}}
        onSale={() => {}}
        onShipment={() => {}}
        onReturn={() => {}}
        onCancelSale={() => {}}
        action={async () => true}
        busy={false}
      />,
    );
    const card = document.querySelector(".sale-card")?.textContent ?? "";
    expect(card).toContain("01.03.2026 · Käufer-Versand");
    expect(card).toContain("Versendet 02.03.2026 · DHL");
  });

  it("is the stored day in the return dialog's question", () => {
    mount(<SaleReversalDialog mode="return" sale={shipped} onSave={async () => true} onClose={() => {}} busy={false} />);
    expect(document.querySelector(".dialog-body p")?.textContent).toMatch(/^Der Verkauf vom 01\.03\.2026 wird/);
  });

  // Berlin has reached 1 April at both instants, Los Angeles is still on 31 March.
  it.each([
    { at: BERLIN_FIRST_AT_0030, local: { "Europe/Berlin": "2026-04-01", "America/Los_Angeles": "2026-03-31" } },
    { at: LOS_ANGELES_EVENING, local: { "Europe/Berlin": "2026-04-01", "America/Los_Angeles": "2026-03-31" } },
  ])("is proposed as today's local date at $at", ({ at, local }) => {
    const day = local[testZone()];
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(at);
    mount(<SaleForm article={article()} onSave={async () => true} onClose={() => {}} busy={false} />);
    expect((document.querySelector('input[type="date"]') as HTMLInputElement).value).toBe(day);
  });
});
