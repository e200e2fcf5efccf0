// Backend and plugin events, through the event plugin's listen/unlisten commands.
import { invoke, transformCallback, unregisterCallback } from "./shell";

export interface KelmoraEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventCallback<T> = (event: KelmoraEvent<T>) => void;
export type UnlistenFn = () => void;

async function subscribe<T>(event: string, handler: EventCallback<T>, once: boolean): Promise<UnlistenFn> {
  let done = false;
  let eventId: number | undefined;
  const end = () => {
    if (done) return;
    done = true;
    unregisterCallback(callbackId);
    if (eventId !== undefined)
      invoke("plugin:event|unlisten", { event, eventId }).catch((e) =>
        console.error("Failed to unlisten", event, e),
      );
  };
  const callbackId = transformCallback<KelmoraEvent<T>>((e) => {
    if (done) return;
    if (once) end();
    handler(e);
  });
  try {
    eventId = await invoke<number>("plugin:event|listen", {
      event,
      target: { kind: "Any" },
      handler: callbackId,
    });
  } catch (e) {
    unregisterCallback(callbackId);
    throw e;
  }
  // A once-handler may already have fired, or the subscription been ended, before the id came.
  if (done) invoke("plugin:event|unlisten", { event, eventId }).catch(() => {});
  return end;
}

// Subscribes `handler` to the event; resolves to the function that ends the subscription.
export function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  return subscribe(event, handler, false);
}

// Like listen, ended after the first delivery.
export function once<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  return subscribe(event, handler, true);
}

// Emits an event to every listener (the backend's and the page's).
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke("plugin:event|emit", { event, payload });
}
