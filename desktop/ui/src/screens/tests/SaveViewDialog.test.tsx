// @vitest-environment jsdom
// The name of a saved view is measured as the core measures it, in bytes of UTF-8: a name of
// umlauts beyond the limit is refused with a message that goes once the name fits.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, useState } from "react";
import { SaveViewDialog } from "../articles/SaveViewDialog";
import { mount } from "../../components/tests/dom";

afterEach(() => {
  document.body.innerHTML = "";
});

function Harness({ onSave }: { onSave: (name: string) => void }) {
  const [name, setName] = useState("");
  return <SaveViewDialog name={name} onNameChange={setName} onSave={onSave} onClose={() => {}} busy={false} />;
}

function type(value: string) {
  const input = document.querySelector("#saved-view-name") as HTMLInputElement;
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const submit = () => act(() => (document.querySelector('.dialog button[type="submit"]') as HTMLButtonElement).click());
const error = () => document.querySelector(".field-error")?.textContent ?? null;

describe("SaveViewDialog", () => {
  it("refuses 60 umlauts (120 bytes) with its message and saves once the name fits", () => {
    const onSave = vi.fn();
    mount(<Harness onSave={onSave} />);
    type("ä".repeat(60));
    expect(error()).toBeNull();
    submit();
    expect(onSave).not.toHaveBeenCalled();
    expect(error()).toBe("Name ist zu lang (höchstens 60 Zeichen, Umlaute zählen doppelt).");
    expect(document.querySelector("#saved-view-name")?.getAttribute("aria-invalid")).toBe("true");
    type(` ${"ä".repeat(30)} `);
    expect(error()).toBeNull();
    submit();
    expect(onSave).toHaveBeenCalledWith("ä".repeat(30));
  });
});
