// An in-memory window.__KELMORA__ for the page's tests: the event plugin's listen, unlisten
// and emit, the analytics plugin's track_event (recorded), plus commands the test defines. The
// listen answer can be held back to let a test deliver an event before the subscription's id
// is known.
import type { ChannelLike, InvokeArgs, KelmoraInterface } from "./shell";

type Handler = (args: Record<string, unknown>) => unknown;

export class FakeShell {
  calls: { cmd: string; args: unknown }[] = [];
  callbacks = new Map<number, { fn: (r: unknown) => void; once: boolean }>();
  listeners = new Map<number, { event: string; handler: number }>();
  commands = new Map<string, Handler>();
  holdListen: Promise<void> | null = null;
  private nextCallback = 1;
  private nextEvent = 100;

  // Defines what a command answers; a handler that throws makes the call reject with that value.
  on(cmd: string, handler: Handler): this {
    this.commands.set(cmd, handler);
    return this;
  }

  // The calls of one command, in order, with their arguments.
  argsOf(cmd: string): unknown[] {
    return this.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  }

  // The analytics events recorded so far, as [name, props?].
  analytics(): unknown[][] {
    return this.argsOf("plugin:aptabase|track_event").map((a) => {
      const { name, props } = a as { name: string; props?: unknown };
      return props === undefined ? [name] : [name, props];
    });
  }

  emit(event: string, payload: unknown) {
    for (const [id, l] of this.listeners)
      if (l.event === event) this.deliver(l.handler, { event, id, payload });
  }

  deliver(callbackId: number, value: unknown) {
    const entry = this.callbacks.get(callbackId);
    if (!entry) return;
    if (entry.once) this.callbacks.delete(callbackId);
    entry.fn(value);
  }

  private async answer(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    switch (cmd) {
      case "plugin:event|listen": {
        const id = this.nextEvent++;
        this.listeners.set(id, { event: String(args.event), handler: Number(args.handler) });
        if (this.holdListen) await this.holdListen;
        return id;
      }
      case "plugin:event|unlisten":
        this.listeners.delete(Number(args.eventId));
        return null;
      case "plugin:event|emit":
        this.emit(String(args.event), args.payload ?? null);
        return null;
      case "plugin:aptabase|track_event":
        return null;
    }
    const handler = this.commands.get(cmd);
    if (!handler) throw `Command ${cmd} not found`;
    return handler(args);
  }

  install(): KelmoraInterface {
    const self = this;
    const iface: KelmoraInterface = {
      platform: "linux",
      invoke(cmd: string, args?: InvokeArgs) {
        self.calls.push({ cmd, args });
        return self.answer(cmd, (args ?? {}) as Record<string, unknown>);
      },
      transformCallback(fn, once = false) {
        const id = self.nextCallback++;
        self.callbacks.set(id, { fn: fn as (r: unknown) => void, once });
        return id;
      },
      unregisterCallback(id) {
        self.callbacks.delete(id);
      },
      Channel: class<T> implements ChannelLike<T> {
        id: number;
        constructor(public onmessage: (message: T) => void = () => {}) {
          this.id = iface.transformCallback((m: T) => this.onmessage(m));
        }
        toJSON() {
          return `__CHANNEL__:${this.id}`;
        }
      } as KelmoraInterface["Channel"],
      convertFileSrc: (path, protocol = "asset") => `${protocol}://localhost/${encodeURIComponent(path)}`,
    };
    (globalThis as { window?: unknown }).window = { __KELMORA__: iface };
    return iface;
  }
}
