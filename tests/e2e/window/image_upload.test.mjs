// Image bytes from the page through the real window: a Uint8Array in the arguments goes ahead of
// its call as the body of a POST to the window's scheme and is stored byte for byte; a message
// that names bytes wrongly is refused with its reason and stores nothing.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { ProgramWindow, sessionEndTest } from "./harness.mjs";

// The same bytes in node and in the page: a linear congruential sequence from a seed.
const IMAGE = `function image(size, seed) {
  const bytes = new Uint8Array(size);
  let x = seed;
  for (let i = 0; i < size; i++) { x = (Math.imul(x, 1103515245) + 12345) >>> 0; bytes[i] = x >>> 24; }
  return bytes;
}`;
const image = new Function(`${IMAGE}; return image;`)();

// In the page: posts `text` to the window's message handler as the transport does, and answers
// the reply's JSON; with `stage` [count, sent], first posts `sent` of `count` bytes and puts their
// token into the text in the place of TOKEN.
const RAW = `
const [text, stage, done] = arguments;
(async () => {
  let message = text;
  if (stage !== null) {
    const r = await fetch("/__kelmora/bytes/" + stage[0], { method: "POST", body: new Uint8Array(stage[1]) });
    message = text.replace("TOKEN", await r.text());
  }
  return JSON.parse(await window.webkit.messageHandlers.kelmora.postMessage(message));
})().then(done, (e) => done({ thrown: String(e) }));
`;

describe("image bytes through the real window", () => {
  let w;
  let action;
  let entry;
  const images = () => {
    const dir = join(w.dataDir, "images");
    return existsSync(dir) ? readdirSync(dir).sort() : [];
  };

  before(async () => {
    w = await ProgramWindow.start();
    await w.find("heading", "今天");
    action = await w.invoke("create_action", { input: { title: "photos" } });
    entry = await w.invoke("create_progress", { actionId: action.id, input: { content: "c" } });
  });

  after(async () => {
    await w?.stop();
  });

  test("an upload of a few MB is stored as the bytes sent, and a call made after it sees it", async () => {
    const size = 3 * 1024 * 1024 + 17;
    const r = await w.session.executeAsyncScript(
      `const [size, progressId, actionId, done] = arguments;
       ${IMAGE}
       const K = window.__KELMORA__;
       // The second upload and the read are made before the first one's bytes have arrived.
       const first = K.invoke("upload_progress_image", { progressId, imageData: image(size, 5), originalName: "a.png" });
       const second = K.invoke("upload_action_notes_image", { actionId, imageData: image(1000, 9), originalName: "b.png" });
       const listed = K.invoke("get_action_notes_images", { actionId });
       Promise.all([first, second, listed]).then(done, (e) => done({ error: String(e) }));`,
      size,
      entry.id,
      action.id,
    );
    assert.equal(r.error, undefined);
    const [progressImage, notesImage, listed] = r;
    assert.deepEqual(listed.map((i) => i.file_name), [notesImage.file_name]);
    assert.ok(readFileSync(join(w.dataDir, "images", progressImage.file_name)).equals(Buffer.from(image(size, 5))));
    assert.ok(readFileSync(join(w.dataDir, "images", notesImage.file_name)).equals(Buffer.from(image(1000, 9))));
  });

  test("a message that names its bytes wrongly is refused with its reason and stores nothing", async () => {
    const before = images();
    const call = (args, staged) => JSON.stringify({ cmd: "upload_progress_image", args: { progressId: entry.id, ...args }, staged });
    const cases = [
      {
        name: "a token never sent",
        text: call({ imageData: [] }, [{ path: ["imageData"], token: "00000000-0000-4000-8000-000000000000" }]),
        stage: null,
        error: "malformed call from the page: the bytes for `imageData` were not sent",
      },
      {
        name: "bytes that came incomplete",
        text: call({ imageData: [] }, [{ path: ["imageData"], token: "TOKEN" }]),
        stage: [10, 4],
        error: "malformed call from the page: the bytes for `imageData` came incomplete: 4 of 10",
      },
      {
        name: "a path to no empty array",
        text: call({ imageData: [1] }, [{ path: ["imageData"], token: "TOKEN" }]),
        stage: [4096, 4096],
        error: "malformed call from the page: the bytes' place `imageData` is no empty array of the arguments",
      },
      {
        name: "a path past the arguments",
        text: call({ imageData: [] }, [{ path: ["imageData", "0"], token: "TOKEN" }]),
        stage: [10, 10],
        error: "malformed call from the page: the bytes' place `imageData.0` is no empty array of the arguments",
      },
      {
        name: "an entry with more than its path and token",
        text: call({ imageData: [] }, [{ path: ["imageData"], token: "TOKEN", size: 1 }]),
        stage: [10, 10],
        error: "malformed call from the page: a byte array is named by its path and token alone",
      },
    ];
    for (const c of cases) {
      const r = await w.session.executeAsyncScript(RAW, c.text, c.stage);
      assert.deepEqual(r, { ok: false, value: c.error }, c.name);
    }
    assert.deepEqual(images(), before);
  });

  test("a part of the bytes is refused past their count, and where it is no POST of ours", async () => {
    const r = await w.session.executeAsyncScript(
      `const done = arguments[0];
       const send = (path, init) => fetch("/__kelmora/bytes/" + path, init).then(async (r) => [r.status, await r.text()]);
       const post = (body) => ({ method: "POST", body });
       (async () => {
         const [, token] = await send("8", post(new Uint8Array(5)));
         return [
           await send("to/" + token, post(new Uint8Array(4))),
           await send("to/" + token, post(new Uint8Array(1))),
           await send("5", post(new Uint8Array(6))),
           await send("x", post(new Uint8Array(1))),
           await send("${256 * 1024 * 1024 + 1}", post(new Uint8Array(1))),
           await send("1", { method: "GET" }),
         ];
       })().then(done, (e) => done(String(e)));`,
    );
    assert.deepEqual(r, [
      [400, "malformed call from the page: more than the 8 bytes named"],
      [400, "malformed call from the page: no bytes were begun under this token"],
      [400, "malformed call from the page: more than the 5 bytes named"],
      [400, "malformed call from the page: the bytes' count is no number"],
      [413, "malformed call from the page: more than 256 MiB of bytes at once"],
      [405, "malformed call from the page: bytes come by POST"],
    ]);
  });

  sessionEndTest(() => w);
});
