// @vitest-environment jsdom
// The frame's start: loading, the failure view with its retry, the switch between onboarding
// and the pages, and the drafts button's wording.
import { afterEach, describe, expect, it } from "vitest";
import { act } from "react";
import { AppShell } from "../AppShell";
import { mount } from "../../components/tests/dom";
import type { Draft, LoadDataResult } from "../../types";

const settings = {
  onboarded: true,
  usageType: "Gelegentlich",
  platforms: [],
  dashboardModules: [],
  backupFolder: "",
  lastUpdateCheck: "",
  savedViews: [],
};

function data(drafts: number, onboarded = true): LoadDataResult {
  const draft = (i: number): Draft => ({
    id: `d${i}`,
    title: `Entwurf ${i}`,
    priceCents: 100,
    link: "",
    platform: "",
    note: "",
    receivedAt: "2026-03-01T10:00:00+00:00",
  });
  return {
    articles: [],
    sales: [],
    history: [],
    expenses: [],
    tasks: [],
    settings: { ...settings, onboarded } as LoadDataResult["settings"],
    drafts: Array.from({ length: drafts }, (_, i) => draft(i)),
  };
}

function core(loads: (() => unknown)[]) {
  window.__QUORVEL_INVOKE__ = async (cmd) => {
    if (cmd === "load_data") return loads.shift()!();
    if (cmd === "updater_configured") return true;
    if (cmd === "update_check_due") return false;
    throw `unexpected ${cmd}`;
  };
}

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

afterEach(() => {
  delete window.__QUORVEL_INVOKE__;
  document.body.innerHTML = "";
});

describe("AppShell", () => {
  it("shows the failure view with the core's text and leaves it when a retry succeeds", async () => {
    core([
      () => Promise.reject("Die Datenbank stammt aus einer neueren App-Version."),
      () => Promise.resolve(data(0, false)),
    ]);
    const { container } = mount(<AppShell />);
    expect(container.querySelector(".loading")?.textContent).toContain("Quorvel wird geladen …");
    await settle();
    expect(container.querySelector(".loading h1")?.textContent).toBe("Quorvel konnte nicht starten");
    expect(container.querySelector(".loading p")?.textContent).toBe("Die Datenbank stammt aus einer neueren App-Version.");
    act(() => container.querySelector<HTMLButtonElement>(".loading button")!.click());
    await settle();
    expect(container.querySelector(".onboarding-shell")).not.toBeNull();
  });

  it.each([
    [0, null],
    [1, " 1 Entwurf prüfen"],
    [2, " 2 Entwürfe prüfen"],
  ])("with %i waiting drafts shows the drafts button as %j", async (count, text) => {
    core([() => Promise.resolve(data(count))]);
    const { container } = mount(<AppShell />);
    await settle();
    expect(container.querySelector(".app-shell")).not.toBeNull();
    expect(container.querySelector(".draft-button")?.textContent ?? null).toBe(text);
  });

  it("writes the breadcrumb as the workspace, a chevron and the page, with no second blank", async () => {
    core([() => Promise.resolve(data(0))]);
    const { container } = mount(<AppShell />);
    await settle();
    const crumb = container.querySelector(".breadcrumb")!;
    expect(crumb.textContent).toBe("Arbeitsbereich Übersicht");
    expect(crumb.querySelector("svg")).not.toBeNull();
    expect(crumb.querySelector("strong")?.textContent).toBe("Übersicht");
  });
});
