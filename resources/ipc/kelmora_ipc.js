// The page interface object, window.__KELMORA__, injected by the desktop shell at document start
// in the top frame. The test bridge installs an object with the same contract over HTTP.
//
//   platform                    "linux": the OS plugin's platform value, fixed at load.
//   invoke(cmd, args = {})      Promise. Calls the backend command or the plugin command
//                               ("plugin:<plugin>|<command>") named `cmd` with `args`, a plain
//                               object (JSON; a Uint8Array inside it goes as the array of its
//                               byte values), or a Uint8Array / ArrayBuffer sent as raw bytes.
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
// Transport (this file; the shared part is ipc_core.js): a call is posted to the WebKit message handler "kelmora" as the
// JSON text {"cmd", "args"} or {"cmd", "bytes": [...]}; the reply is the JSON text
// {"ok": bool, "value": result or error text}. Each Uint8Array inside the arguments goes ahead of
// its call as the bodies of POSTs, its first part's to kelmora://localhost/__kelmora/bytes/<length>
// (answered with a token) and each further one's to …/bytes/to/<token>; the call's text then
// holds an empty array in its place and names it in
// "staged": [{"path": [keys and indices], "token"}] (shell/page_message.hpp). A call made while
// another one's bytes are still on their way is posted after it, so calls keep their order.
// A long reply comes by way of the program's
// web-process extension, which first hands its text to __KELMORA__.__longAnswer(id, text); the
// reply to the message is then {"longAnswer": id}. The backend reaches the page only by calling
// __KELMORA__.__deliver(id, json) with the callback id and the JSON text of its argument as
// function arguments.
installKelmora(function (deliver) {
  const longAnswers = new Map();
  // Settles once the last call that sends bytes ahead has been posted (or has failed).
  let sending = null;

  function post(request) {
    return window.webkit.messageHandlers.kelmora.postMessage(request).then(function (reply) {
      let answer = JSON.parse(reply);
      if (answer.longAnswer !== undefined) {
        const text = longAnswers.get(answer.longAnswer);
        longAnswers.delete(answer.longAnswer);
        answer = JSON.parse(text);
      }
      if (answer.ok) return answer.value;
      throw answer.value;
    });
  }

  // The arguments' JSON text and each Uint8Array in them with its path (`places`); where there are
  // some, also the arguments with an empty array in the place of each (`args`).
  function apart(args) {
    const { text, arrays, mark } = markedJson(args);
    const places = [];
    if (arrays.length === 0) return { text: text, places: places };
    function walk(v, path) {
      if (typeof v === "string" && v.startsWith(mark)) {
        places.push({ path: path, bytes: arrays[Number(v.slice(mark.length))] });
        return [];
      }
      if (Array.isArray(v)) return v.map((e, i) => walk(e, path.concat(String(i))));
      if (v && typeof v === "object") {
        for (const k of Object.keys(v)) v[k] = walk(v[k], path.concat(k));
      }
      return v;
    }
    return { text: text, places: places, args: walk(JSON.parse(text), []) };
  }

  // Posts the bytes in parts of 2 MiB, one after another: a part is copied at once on the page's
  // thread and in the program, so the window and the page never stand still for a whole image.
  function stage(bytes) {
    const PART = 2 * 1024 * 1024;
    let at = 0;
    function send(path) {
      const part = bytes.subarray(at, at + PART);
      at += part.length;
      return fetch("/__kelmora/bytes/" + path, { method: "POST", body: part }).then(function (response) {
        return response.text().then(function (token) {
          if (!response.ok) throw token;
          return at < bytes.length ? send("to/" + token) : token;
        });
      });
    }
    return send(String(bytes.length));
  }

  return {
    invoke: function (cmd, args) {
      const split = args instanceof Uint8Array ? null : apart(args);
      // The call's text, unless bytes in its arguments are staged first.
      const text =
        split === null
          ? '{"cmd":' + JSON.stringify(cmd) + ',"bytes":[' + byteList(args) + "]}"
          : split.places.length === 0
            ? '{"cmd":' + JSON.stringify(cmd) + ',"args":' + split.text + "}"
            : null;
      if (text !== null && !sending) return post(text);
      const ready = (sending || Promise.resolve()).then(function () {
        if (text !== null) return text;
        return Promise.all(split.places.map((p) => stage(p.bytes))).then(function (tokens) {
          const staged = split.places.map((p, i) => ({ path: p.path, token: tokens[i] }));
          return JSON.stringify({ cmd: cmd, args: split.args, staged: staged });
        });
      });
      // Posted inside the chain, so that a later call waiting on `sending` is posted after it.
      const posted = ready.then(function (text) {
        return { reply: post(text) };
      });
      const settled = posted.then(
        () => {},
        () => {},
      );
      sending = settled;
      settled.then(function () {
        if (sending === settled) sending = null;
      });
      return posted.then((p) => p.reply);
    },
    convertFileSrc: function (path, protocol) {
      return (protocol || "asset") + "://localhost/" + encodeURIComponent(path);
    },
    extra: {
      __deliver: function (id, json) {
        deliver(id, JSON.parse(json));
      },
      __longAnswer: function (id, text) {
        longAnswers.set(id, text);
      },
    },
  };
});
