// The page interface object, window.__KELMORA__, injected by the desktop shell at document start
// in the top frame. The test bridge installs an object with the same contract over HTTP.
//
//   platform                    "linux": the OS plugin's platform value, fixed at load.
//   invoke(cmd, args = {})      Promise. Calls the backend command or the plugin command
//                               ("plugin:<plugin>|<command>") named `cmd` with `args`, a plain
//                               object (JSON), or a Uint8Array / ArrayBuffer sent as raw bytes.
//                               Resolves with the command's JSON result (null when it has none);
//                               rejects with the error text, a string.
//   transformCallback(fn, once = false)
//                               Registers `fn` and answers its id (a number) for the backend to
//                               call back; with `once` it is dropped after its first call.
//   unregisterCallback(id)      Drops a callback.
//   Channel                     new Channel(onmessage?): a stream of messages from the backend,
//                               delivered to `onmessage` in the order the backend sent them. Pass
//                               the channel itself as an argument value; it travels as
//                               "__CHANNEL__:<id>".
//   convertFileSrc(path, protocol = "asset")
//                               "asset://localhost/" + encodeURIComponent(path): the address of a
//                               local file for <img src>, served only when the file lies under
//                               the application data directory.
//
// Events: invoke("plugin:event|listen", {event, target: {kind: "Any"}, handler: id}) with
// id = transformCallback(fn) resolves with the subscription's event id; fn then receives
// {event, id, payload} for each emit of that event. invoke("plugin:event|unlisten",
// {event, eventId}) ends it.
//
// Transport (this shell only): a call is posted to the WebKit message handler "kelmora" as the
// JSON text {"cmd", "args"} or {"cmd", "bytes": [...]}; the reply is the JSON text
// {"ok": bool, "value": result or error text}. The backend reaches the page only by calling
// __KELMORA__.__deliver(id, json) with the callback id and the JSON text of its argument as
// function arguments.
(function () {
  "use strict";
  if (window.__KELMORA__) return;

  const callbacks = new Map();
  let nextId = 1;

  function transformCallback(fn, once) {
    const id = nextId++;
    callbacks.set(id, { fn: fn, once: !!once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function __deliver(id, json) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(JSON.parse(json));
  }

  class Channel {
    #next = 0;
    #pending = new Map();
    constructor(onmessage) {
      this.onmessage = onmessage || function () {};
      this.id = transformCallback((m) => this.#receive(m));
    }
    // Messages arrive as {index, message}; a late one waits for those before it.
    #receive(m) {
      this.#pending.set(m.index, m.message);
      while (this.#pending.has(this.#next)) {
        const message = this.#pending.get(this.#next);
        this.#pending.delete(this.#next);
        this.#next++;
        this.onmessage(message);
      }
    }
    toJSON() {
      return "__CHANNEL__:" + this.id;
    }
  }

  function invoke(cmd, args) {
    if (args === undefined || args === null) args = {};
    let request;
    try {
      if (args instanceof ArrayBuffer) args = new Uint8Array(args);
      request = args instanceof Uint8Array
        ? JSON.stringify({ cmd: cmd, bytes: Array.from(args) })
        : JSON.stringify({ cmd: cmd, args: args });
    } catch (e) {
      return Promise.reject(String(e));
    }
    return window.webkit.messageHandlers.kelmora.postMessage(request).then(function (reply) {
      const answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.value;
    });
  }

  function convertFileSrc(path, protocol) {
    return (protocol || "asset") + "://localhost/" + encodeURIComponent(path);
  }

  Object.defineProperty(window, "__KELMORA__", {
    value: Object.freeze({
      platform: "linux",
      invoke: invoke,
      transformCallback: transformCallback,
      unregisterCallback: unregisterCallback,
      Channel: Channel,
      convertFileSrc: convertFileSrc,
      __deliver: __deliver,
    }),
    writable: false,
    configurable: false,
  });
})();
