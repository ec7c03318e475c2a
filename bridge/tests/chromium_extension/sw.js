// Sends one draft to the host, then sends the host's reply (or the error
// Chromium reports) back as the title of a second draft, so that the test can
// read from the inbox both what arrived and what Chromium made of the answer.
const host = "de.kontavista.bridge";
const first = {title: "  Erster Entwurf ", priceCents: 1250, link: "https://example.org/a", platform: "eBay", note: "ä€"};
chrome.runtime.sendNativeMessage(host, first, (reply) => {
  const seen = reply ? JSON.stringify(reply) : "error: " + chrome.runtime.lastError.message;
  chrome.runtime.sendNativeMessage(host, {title: "reply " + seen, priceCents: 0, link: "", platform: "", note: ""});
});
