// A typed subscription to the backend's events (their names and payloads are generated into
// event_surface.ts) that hands the handler the payload alone. The page holds one backend
// subscription per event name, however many handlers it has: an event crosses into the page once
// and is handed to each handler here.
import { listen, type UnlistenFn } from "./event";
import type { BackendEventName, BackendEvents } from "./event_surface";

type Handler = (payload: never) => void;

interface Fan {
  handlers: Set<Handler>;
  // The backend subscription; it ends once the last handler has gone.
  sub: Promise<UnlistenFn>;
}

// By the shell the page runs in: one in a window; the tests install a fresh one per case.
const fansOfShell = new WeakMap<object, Map<BackendEventName, Fan>>();
const noShell = {};

function fansNow(): Map<BackendEventName, Fan> {
  const shell: object = globalThis.window?.__KELMORA__ ?? noShell;
  let fans = fansOfShell.get(shell);
  if (!fans) fansOfShell.set(shell, (fans = new Map()));
  return fans;
}

function fanFor(fans: Map<BackendEventName, Fan>, event: BackendEventName): Fan {
  const held = fans.get(event);
  if (held) return held;
  const fan: Fan = { handlers: new Set(), sub: Promise.resolve(() => {}) };
  fan.sub = listen<never>(event, (e) => {
    for (const handler of [...fan.handlers]) handler(e.payload);
  });
  // A failed subscription is forgotten, so that the next handler tries again.
  fan.sub.catch(() => {
    if (fans.get(event) === fan) fans.delete(event);
  });
  fans.set(event, fan);
  return fan;
}

// Resolves to the function that ends the subscription; call it (after awaiting) on unmount.
// Rejects as the backend subscription does, if that fails.
export async function onBackendEvent<E extends BackendEventName>(
  event: E,
  handler: (payload: BackendEvents[E]) => void,
): Promise<UnlistenFn> {
  const fans = fansNow();
  const fan = fanFor(fans, event);
  const own: Handler = (payload) => handler(payload);
  fan.handlers.add(own);
  try {
    await fan.sub;
  } catch (e) {
    fan.handlers.delete(own);
    throw e;
  }
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    fan.handlers.delete(own);
    if (fan.handlers.size > 0 || fans.get(event) !== fan) return;
    fans.delete(event);
    fan.sub.then((unlisten) => unlisten()).catch((e) => console.error("Failed to unlisten", event, e));
  };
}

// Ends subscriptions whether or not they have completed yet: a pending one is ended as soon as
// it completes, a failed one is passed over. For a component's cleanup.
export function endSubscriptions(subs: readonly Promise<UnlistenFn>[]): void {
  for (const s of subs)
    s.then(
      (unlisten) => unlisten(),
      () => {},
    );
}
