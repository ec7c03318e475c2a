// @vitest-environment jsdom
// The frame's day turns by itself: at local midnight, after a jump of the clock once the window
// is shown again, and in a sale form left open over midnight, whose proposed day follows while
// a day the user typed stays. The browser test runs the same turn in the real page.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import type { Article } from "../../types";
import { mount } from "../../components/tests/dom";
import { TodayProvider, useToday } from "../today";
import { SaleForm } from "../../overlays/SaleForm";

function Day() {
  return <output>{useToday()}</output>;
}
const shownDay = () => document.querySelector("output")?.textContent;
const saleDate = () => (document.querySelector('input[type="date"]') as HTMLInputElement).value;
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  vi.setSystemTime(new Date(2026, 0, 31, 23, 59, 30)); // local time, the last half minute of January
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("the frame's day", () => {
  it("turns at local midnight without any action", () => {
    mount(
      <TodayProvider>
        <Day />
      </TodayProvider>,
    );
    expect(shownDay()).toBe("2026-01-31");
    advance(29_000);
    expect(shownDay()).toBe("2026-01-31");
    advance(2_000);
    expect(shownDay()).toBe("2026-02-01");
  });

  it("is read again when the window is shown after the clock jumped", () => {
    mount(
      <TodayProvider>
        <Day />
      </TodayProvider>,
    );
    // A machine that slept: the clock moves on, no timer has run yet.
    vi.setSystemTime(new Date(2026, 1, 3, 8, 0, 0));
    expect(shownDay()).toBe("2026-01-31");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(shownDay()).toBe("2026-02-03");
  });

  it.each([
    { name: "the proposed day follows the new day", typed: null, after: "2026-02-01" },
    { name: "a day the user typed stays", typed: "2026-01-20", after: "2026-01-20" },
  ])("in a sale form open over midnight $name", ({ typed, after }) => {
    const article = { id: "a1", name: "Vintage Kamera", askingPriceCents: 12500 } as Article;
    mount(
      <TodayProvider>
        <SaleForm article={article} onSave={async () => true} onClose={() => {}} busy={false} />
      </TodayProvider>,
    );
    expect(saleDate()).toBe("2026-01-31");
    if (typed) {
      const input = document.querySelector('input[type="date"]') as HTMLInputElement;
      act(() => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, typed);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
    }
    advance(60_000);
    expect(saleDate()).toBe(after);
  });
});
