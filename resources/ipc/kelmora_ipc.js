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
// {"ok": bool, "value": result or error text}. A long reply comes by way of the program's
// web-process extension, which first hands its text to __KELMORA__.__longAnswer(id, text); the
// reply to the message is then {"longAnswer": id}. The backend reaches the page only by calling
// __KELMORA__.__deliver(id, json) with the callback id and the JSON text of its argument as
// function arguments.
installKelmora(function (deliver) {
  const longAnswers = new Map();
  return {
    invoke: function (cmd, args) {
      const request = args instanceof Uint8Array
        ? '{"cmd":' + JSON.stringify(cmd) + ',"bytes":[' + byteList(args) + "]}"
        : '{"cmd":' + JSON.stringify(cmd) + ',"args":' + jsonText(args) + "}";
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
