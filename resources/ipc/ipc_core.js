// The transport-neutral part of window.__KELMORA__, shared by the desktop shell's script
// (kelmora_ipc.js) and the test bridge's (tests/bridge/bridge_ipc.js). The build puts this file
// and one transport into a single function scope; see kelmora_ipc.js for the contract.
//
// installKelmora(makeTransport): makeTransport(deliver) answers {invoke(cmd, args),
// convertFileSrc(path, protocol), extra}, where deliver(id, value) hands a value to the callback
// with that id and `extra` holds members of the object that only this transport has.
// The JSON text of `value` with each Uint8Array inside it written as the string `mark` + its
// index in `arrays`.
function markedJson(value) {
  const arrays = [];
  const random = new Uint32Array(2);
  crypto.getRandomValues(random);
  // A place holder no text of the page holds: its first character is written escaped.
  const mark = "\u0000bytes " + random[0].toString(36) + random[1].toString(36) + " ";
  const text = JSON.stringify(value, function (key, v) {
    if (!(v instanceof Uint8Array)) return v;
    arrays.push(v);
    return mark + (arrays.length - 1);
  });
  return { text: text, arrays: arrays, mark: mark };
}

// The JSON text of a call's arguments, where a Uint8Array (an image's bytes) is written as the
// array of its byte values, straight from its bytes: a list of one number per byte would take
// eight times the bytes' size, and writing it out costs more again.
function jsonText(value) {
  const { text, arrays, mark } = markedJson(value);
  if (arrays.length === 0) return text;
  const quoted = JSON.stringify(mark);
  const open = quoted.slice(0, -1);
  let out = "";
  let from = 0;
  arrays.forEach(function (bytes, i) {
    const place = open + i + '"';
    const at = text.indexOf(place, from);
    out += text.slice(from, at) + "[" + byteList(bytes) + "]";
    from = at + place.length;
  });
  return out + text.slice(from);
}

// "137,80,78,...": the digits are written as characters into one buffer, then read as text once.
function byteList(bytes) {
  const out = new Uint8Array(bytes.length * 4);
  let n = 0;
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    if (i) out[n++] = 44;
    if (b >= 100) {
      out[n++] = 48 + ((b / 100) | 0);
      out[n++] = 48 + (((b / 10) | 0) % 10);
    } else if (b >= 10) {
      out[n++] = 48 + ((b / 10) | 0);
    }
    out[n++] = 48 + (b % 10);
  }
  return new TextDecoder().decode(out.subarray(0, n));
}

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
