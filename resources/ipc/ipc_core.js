// The transport-neutral part of window.__KELMORA__, shared by the desktop shell's script
// (kelmora_ipc.js) and the test bridge's (tests/bridge/bridge_ipc.js). The build puts this file
// and one transport into a single function scope; see kelmora_ipc.js for the contract.
//
// installKelmora(makeTransport): makeTransport(deliver) answers {invoke(cmd, args),
// convertFileSrc(path, protocol), extra}, where deliver(id, value) hands a value to the callback
// with that id and `extra` holds members of the object that only this transport has.
function installKelmora(makeTransport) {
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

  function deliver(id, value) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(value);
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

  const transport = makeTransport(deliver);

  function invoke(cmd, args) {
    if (args === undefined || args === null) args = {};
    try {
      if (args instanceof ArrayBuffer) args = new Uint8Array(args);
      return transport.invoke(cmd, args);
    } catch (e) {
      return Promise.reject(String(e));
    }
  }

  const members = {
    platform: "linux",
    invoke: invoke,
    transformCallback: transformCallback,
    unregisterCallback: unregisterCallback,
    Channel: Channel,
    convertFileSrc: transport.convertFileSrc,
  };
  Object.defineProperty(window, "__KELMORA__", {
    value: Object.freeze(Object.assign(members, transport.extra || {})),
    writable: false,
    configurable: false,
  });
}
