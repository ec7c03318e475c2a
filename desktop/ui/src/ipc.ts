// The page's one way to reach the core: the shell's script message handler "quorvel", which
// answers each posted {cmd, args} with a promise of the command's JSON result. A failed command
// rejects with its error text itself (a string), whatever shape the engine gave the rejection.
// A test server may inject its own transport as window.__QUORVEL_INVOKE__; the page uses it when present.

export type Invoke = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

interface ReplyHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __QUORVEL_INVOKE__?: Invoke;
    webkit?: { messageHandlers?: Record<string, ReplyHandler | undefined> };
  }
}

const HANDLER_NAME = "quorvel";

/** The text of a rejection: a string as it is, an Error's message, anything else converted. */
export function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === "object" && "message" in reason) {
    return String((reason as { message: unknown }).message);
  }
  return String(reason);
}

/** Calls one command; resolves with its result, rejects with its error text. */
export function invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  let pending: Promise<unknown>;
  try {
    const injected = window.__QUORVEL_INVOKE__;
    const handler = window.webkit?.messageHandlers?.[HANDLER_NAME];
    if (typeof injected === "function") {
      pending = injected(cmd, args);
    } else if (handler) {
      pending = handler.postMessage({ cmd, args });
    } else {
      return Promise.reject("Keine Verbindung zur App.");
    }
  } catch (e) {
    return Promise.reject(errorText(e));
  }
  return Promise.resolve(pending).catch((e: unknown) => Promise.reject(errorText(e)));
}
