// window.__KELMORA__ over HTTP, for the page served by kelmora-test-bridge: the same contract as
// the desktop shell's object (resources/ipc/kelmora_ipc.js), with another transport (the shared part is
// resources/ipc/ipc_core.js).
//
//   invoke(cmd, args)  POST /invoke/<cmd> with the JSON arguments (or the raw bytes of a
//                      Uint8Array / ArrayBuffer); 200 resolves with the result, 400 rejects with
//                      the error text.
//   events             "plugin:event|listen" and "plugin:event|unlisten" are answered here: the
//                      page's subscriptions are matched against the bridge's event stream
//                      (GET /events), each event reaching its handlers as {event, id, payload}.
//                      A subscription resolves once the stream is open, so no event emitted
//                      after it is missed. "plugin:event|emit" goes to the backend like any call.
//   channels           a call whose arguments hold a channel waits for the callback stream
//                      (GET /__bridge/callbacks) to be open; its messages reach the channel,
//                      and its answer is taken after the messages sent before it.
//   convertFileSrc     "/asset/" + encodeURIComponent(path), the bridge's asset route.
installKelmora(function (deliver) {
  // The page's subscriptions: event id -> {event, handler}.
  const subscriptions = new Map();
  let nextEventId = 1;
  let stream = null;

  function openStream() {
    if (stream) return stream;
    stream = new Promise(function (resolve, reject) {
      const source = new EventSource("/events");
      source.onopen = function () {
        resolve(source);
      };
      source.onerror = function () {
        // EventSource reconnects by itself; only a stream that never opened fails the listen.
        if (source.readyState === EventSource.CLOSED) {
          stream = null;
          reject("the bridge's event stream could not be opened");
        }
      };
      source.onmessage = function (e) {
        const message = JSON.parse(e.data);
        for (const [id, s] of Array.from(subscriptions)) {
          if (s.event === message.event && subscriptions.has(id))
            deliver(s.handler, { event: message.event, id: id, payload: message.payload });
        }
      };
    });
    return stream;
  }

  // Deliveries to the page's callbacks (channel messages), opened before the first call that
  // passes a channel. The messages are numbered (their event ids); `received` is the number of
  // the last one here, and an answer to a call that passed a channel is taken only once the
  // messages sent before it have come, as the desktop shell keeps them in order.
  let callbacks = null;
  let received = 0;
  const waiting = [];
  function caughtUp() {
    for (let i = waiting.length - 1; i >= 0; i--)
      if (waiting[i].upTo <= received) waiting.splice(i, 1)[0].resume();
  }
  function afterCallbacks(upTo) {
    if (!(upTo > received)) return Promise.resolve();
    return new Promise(function (resolve) {
      waiting.push({ upTo: upTo, resume: resolve });
    });
  }
  function openCallbacks() {
    if (callbacks) return callbacks;
    callbacks = new Promise(function (resolve, reject) {
      const source = new EventSource("/__bridge/callbacks");
      source.onopen = function () {
        resolve(source);
      };
      source.onerror = function () {
        if (source.readyState === EventSource.CLOSED) {
          callbacks = null;
          reject("the bridge's callback stream could not be opened");
        }
      };
      source.onmessage = function (e) {
        const message = JSON.parse(e.data);
        // The first event says how many came before this stream; those are not for this page.
        if (message.callback !== undefined) deliver(message.callback, message.value);
        received = Math.max(received, Number(e.lastEventId) || 0);
        caughtUp();
      };
    });
    return callbacks;
  }
  function passesChannel(args) {
    if (!args || typeof args !== "object" || args instanceof Uint8Array) return false;
    return Object.keys(args).some(function (k) {
      const v = args[k];
      return v && typeof v.toJSON === "function" && String(v.toJSON()).startsWith("__CHANNEL__:");
    });
  }

  // The same checks and texts as the shell's event plugin.
  const EVENT_NAME = /^[A-Za-z0-9\-/:_]+$/;
  const BAD_EVENT =
    "invalid args `event`: an event name may hold only letters, digits, '-', '/', ':' and '_'";
  function missing(key, cmd) {
    return "invalid args `" + key + "` for command " + cmd + ": missing or invalid";
  }

  function listen(args) {
    if (typeof args.event !== "string" || !EVENT_NAME.test(args.event)) return Promise.reject(BAD_EVENT);
    if (!Number.isInteger(args.handler) || args.handler < 0)
      return Promise.reject(missing("handler", "plugin:event|listen"));
    return openStream().then(function () {
      const id = nextEventId++;
      subscriptions.set(id, { event: args.event, handler: args.handler });
      return id;
    });
  }

  function unlisten(args) {
    if (typeof args.event !== "string" || !EVENT_NAME.test(args.event)) return Promise.reject(BAD_EVENT);
    if (!Number.isInteger(args.eventId)) return Promise.reject(missing("eventId", "plugin:event|unlisten"));
    const s = subscriptions.get(args.eventId);
    if (s && s.event === args.event) subscriptions.delete(args.eventId);
    return Promise.resolve(null);
  }

  function post(cmd, args, ordered) {
    let body;
    let type = "application/json";
    if (args instanceof Uint8Array) {
      body = args;
      type = "application/octet-stream";
    } else {
      body = jsonText(args);
    }
    return fetch("/invoke/" + encodeURIComponent(cmd), {
      method: "POST",
      headers: { "Content-Type": type },
      body: body,
    }).then(
      function (response) {
        const sent = Number(response.headers.get("X-Kelmora-Callbacks-Sent"));
        const before = ordered ? afterCallbacks(sent) : Promise.resolve();
        return Promise.all([response.text(), before]).then(function (read) {
          const text = read[0];
          if (response.status !== 200 && response.status !== 400)
            throw "the bridge answered " + response.status + " for " + cmd;
          const value = text === "" ? null : JSON.parse(text);
          if (response.status === 200) return value;
          throw typeof value === "string" ? value : JSON.stringify(value);
        });
      },
      function (e) {
        throw "the bridge could not be reached: " + String(e);
      },
    );
  }

  return {
    invoke: function (cmd, args) {
      if (cmd === "plugin:event|listen") return listen(args);
      if (cmd === "plugin:event|unlisten") return unlisten(args);
      if (passesChannel(args))
        return openCallbacks().then(function () {
          return post(cmd, args, true);
        });
      return post(cmd, args);
    },
    convertFileSrc: function (path, protocol) {
      protocol = protocol || "asset";
      if (protocol === "asset") return "/asset/" + encodeURIComponent(path);
      return protocol + "://localhost/" + encodeURIComponent(path);
    },
  };
});
