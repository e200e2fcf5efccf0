// A typed subscription to the backend's events (their names and payloads are generated into
// event_surface.ts) that hands the handler the payload alone.
import { listen, type UnlistenFn } from "./event";
import type { BackendEventName, BackendEvents } from "./event_surface";

// Resolves to the function that ends the subscription; call it (after awaiting) on unmount.
export function onBackendEvent<E extends BackendEventName>(
  event: E,
  handler: (payload: BackendEvents[E]) => void,
): Promise<UnlistenFn> {
  return listen<BackendEvents[E]>(event, (e) => handler(e.payload));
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
