// Test server for the built page: serves dist with the window's content security policy and
// answers the page's commands through a real core process. It adds one script of its own origin
// to the page that defines window.__QUORVEL_INVOKE__ and records policy violations.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { startCore } from "./core.mjs";

export const POLICY = [
  "default-src 'self'",
  "img-src 'self' data:",
  "style-src 'self' 'unsafe-inline'",
  "font-src 'self'",
  "connect-src 'self' ipc: http://ipc.localhost",
].join("; ");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

const TRANSPORT = `
window.__QUORVEL_VIOLATIONS__ = [];
document.addEventListener("securitypolicyviolation", (e) => {
  window.__QUORVEL_VIOLATIONS__.push(e.violatedDirective + " " + e.blockedURI);
});
window.__QUORVEL_INVOKE__ = async (cmd, args) => {
  const response = await fetch("/__invoke__", { method: "POST", body: JSON.stringify({ cmd, args }) });
  const answer = await response.json();
  if ("err" in answer) throw answer.err;
  return answer.ok;
};
`;

/** Starts the server on a free port; resolves with its address, the core and stop(). */
export async function startServer({ dist, binary, dataRoot }) {
  const core = startCore(binary, dataRoot);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, "http://localhost");
      if (req.method === "POST" && url.pathname === "/__invoke__") {
        let body = "";
        for await (const chunk of req) body += chunk;
        const { cmd, args } = JSON.parse(body);
        const answer = await core.call(cmd, args ?? {});
        res.writeHead(200, { "content-type": "application/json" });
        res.end(JSON.stringify(answer));
        return;
      }
      if (url.pathname === "/__test__/transport.js") {
        res.writeHead(200, { "content-type": TYPES[".js"], "content-security-policy": POLICY });
        res.end(TRANSPORT);
        return;
      }
      const path = url.pathname === "/" ? "/index.html" : url.pathname;
      const file = normalize(join(dist, path));
      if (!file.startsWith(dist)) throw Object.assign(new Error("outside"), { code: "ENOENT" });
      let content = await readFile(file);
      if (path === "/index.html") {
        content = content
          .toString()
          .replace("<head>", '<head>\n    <script src="/__test__/transport.js"></script>');
      }
      res.writeHead(200, {
        "content-type": TYPES[extname(file)] ?? "application/octet-stream",
        "content-security-policy": POLICY,
      });
      res.end(content);
    } catch (e) {
      res.writeHead(e.code === "ENOENT" ? 404 : 500);
      res.end(String(e.message ?? e));
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    core,
    async stop() {
      await new Promise((resolve) => server.close(resolve));
      await core.stop();
    },
  };
}
