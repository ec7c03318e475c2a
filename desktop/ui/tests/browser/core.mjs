// A kontavista-invoke child process on its own data folder: one JSON line per command in, one
// answer line out, answered strictly in order.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

export function startCore(binary, dataRoot) {
  const child = spawn(binary, [], {
    env: { ...process.env, LOCALAPPDATA: dataRoot },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const waiting = [];
  let exited = null;
  createInterface({ input: child.stdout }).on("line", (line) => {
    const next = waiting.shift();
    if (next) next.resolve(line);
  });
  child.on("exit", (code, signal) => {
    exited = `kontavista-invoke ended (${signal ?? code})`;
    for (const w of waiting.splice(0)) w.reject(new Error(exited));
  });

  return {
    /** Sends one command; resolves with {ok} or {err} as the core answered. */
    call(cmd, args = {}) {
      if (exited) return Promise.reject(new Error(exited));
      return new Promise((resolve, reject) => {
        waiting.push({ resolve: (line) => resolve(JSON.parse(line)), reject });
        child.stdin.write(JSON.stringify({ cmd, args }) + "\n");
      });
    },
    /** Queues the answer of the next file dialog the core opens (a path, or null for cancel). */
    queueDialog(answer) {
      child.stdin.write(JSON.stringify({ dialog: answer }) + "\n");
    },
    stop() {
      child.stdin.end();
      return new Promise((resolve) => (exited ? resolve() : child.once("exit", resolve)));
    },
  };
}
