// The page's one way to reach the core: the shell's script message handler "quorvel", which
// answers each posted {cmd, args} with a promise of the command's result as JSON text. The text
// is parsed here, once: a text crosses from the shell into the page's process as one block, where
// a script value of a large data set would be copied member by member. A failed command rejects
// with its error text itself (a string), whatever shape the engine gave the rejection.
// A test server may inject its own transport as window.__QUORVEL_INVOKE__; the page uses it when
// present. It answers the result itself, not its text: it runs in the page's own process.

export type Invoke = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

interface ReplyHandler {
  postMessage(message: unknown): Promise<string>;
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
      pending = Promise.resolve(injected(cmd, args));
    } else if (handler) {
      pending = Promise.resolve(handler.postMessage({ cmd, args })).then((text) => JSON.parse(text) as unknown);
    } else {
      return Promise.reject("Keine Verbindung zur App.");
    }
  } catch (e) {
    return Promise.reject(errorText(e));
  }
  return pending.catch((e: unknown) => Promise.reject(errorText(e)));
}
