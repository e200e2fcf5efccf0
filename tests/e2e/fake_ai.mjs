// A chat-completions service on 127.0.0.1 for the page's AI flows: it answers every streamed
// request with the text of `reply` cut into small deltas (server-sent events, ending with
// [DONE]), and a one-shot request with the whole text. Each request body is kept in `requests`.
// A `status` other than 200 answers every request with that status and an error object.
// `paceMs` pauses between chunks, as a service writing its answer does.
// `hold(at)` makes the next streams stop after `at` characters of the reply until `release()`.
import { createServer } from "node:http";

export async function startFakeAi() {
  let opened = null;
  let open = Promise.resolve();
  const state = {
    reply: "[]",
    chunk: 12,
    status: 200,
    requests: [],
    // Each stream's first and last byte written (wall-clock ms), and the pause between chunks.
    streams: [],
    paceMs: 0,
    holdAt: null,
    hold(at) {
      state.holdAt = at;
      open = new Promise((r) => (opened = r));
    },
    release() {
      state.holdAt = null;
      opened?.();
    },
  };
  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", async () => {
      let parsed = null;
      try {
        parsed = JSON.parse(body);
      } catch {
        // kept as null: the test sees it
      }
      state.requests.push({ path: req.url, auth: req.headers.authorization ?? null, body: parsed });
      if (!req.url.endsWith("/chat/completions")) {
        res.writeHead(404).end();
        return;
      }
      if (state.status !== 200) {
        res.writeHead(state.status, { "content-type": "application/json" });
        res.end(JSON.stringify({ error: { message: "the service is down" } }));
        return;
      }
      if (!parsed?.stream) {
        res.writeHead(200, { "content-type": "application/json" });
        res.end(JSON.stringify({ model: "fake-model", choices: [{ message: { role: "assistant", content: state.reply } }] }));
        return;
      }
      res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" });
      const text = state.reply;
      const stream = { began: Date.now(), ended: null };
      state.streams.push(stream);
      const send = async (part) => {
        for (let i = 0; i < part.length; i += state.chunk) {
          if (state.paceMs > 0 && i > 0) await new Promise((r) => setTimeout(r, state.paceMs));
          const delta = { choices: [{ index: 0, delta: { content: part.slice(i, i + state.chunk) } }] };
          res.write(`data: ${JSON.stringify(delta)}\n\n`);
        }
      };
      const at = state.holdAt ?? text.length;
      await send(text.slice(0, at));
      await open;
      await send(text.slice(at));
      res.write(`data: ${JSON.stringify({ choices: [{ index: 0, delta: {}, finish_reason: "stop" }] })}\n\n`);
      res.end("data: [DONE]\n\n", () => (stream.ended = Date.now()));
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    baseUrl: `http://127.0.0.1:${port}/v1`,
    state,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
