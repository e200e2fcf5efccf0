// The page loaded again in the real window: its callbacks are numbered afresh, so nothing the
// last document subscribed to may reach the new one; the new document's own subscriptions work.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { startFakeAi } from "../fake_ai.mjs";
import { ProgramWindow, sessionEndTest } from "./harness.mjs";

// In the page: subscribes a callback to `event` after `padding` other callbacks (so that its id
// lies beyond what the page's own code registers); answers the callback's id.
const SUBSCRIBE = `
const [event, padding, done] = arguments;
const k = window.__KELMORA__;
for (let i = 0; i < padding; i++) k.transformCallback(() => {});
const handler = k.transformCallback(() => {});
k.invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler }).then(() => done(handler), (e) => done(String(e)));
`;

// In the page: every callback id up to and past `upTo` records what it is called with, one more
// listens to `event`; then `event` is emitted, and a second event emitted after it tells that
// the first has been delivered. Answers what each callback saw.
const EMIT_AND_WATCH = `
const [event, upTo, done] = arguments;
const k = window.__KELMORA__;
const seen = [];
let id = 0;
while (id <= upTo + 5) id = k.transformCallback((e) => seen.push({ who: "other", event: e && e.event }));
const listener = k.transformCallback((e) => seen.push({ who: "listener", event: e.event, payload: e.payload }));
const last = new Promise((resolve) => {
  const h = k.transformCallback(resolve);
  k.invoke("plugin:event|listen", { event: event + "-after", target: { kind: "Any" }, handler: h })
    .then(() => k.invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler: listener }))
    .then(() => k.invoke("plugin:event|emit", { event, payload: { n: 1 } }))
    .then(() => k.invoke("plugin:event|emit", { event: event + "-after", payload: null }));
});
last.then(() => done(seen), (e) => done(String(e)));
`;

const REPORT =
  "# 今日工作日报\n\n## 完成情况\n\n今天完成了 **3 项**任务。\n\n- 写发布说明\n- 回复客户邮件\n\n```\n进度 = 已完成 / 总数\n```\n\n最后一段文字。";

describe("the page loaded again in the real window", () => {
  let w;
  let ai;

  before(async () => {
    ai = await startFakeAi();
    w = await ProgramWindow.start();
    await w.find("heading", "今天");
  });

  after(async () => {
    await w?.stop();
    await ai?.close();
  });

  test("an event reaches the new document's listener once, and none of its other callbacks", async () => {
    const old = await w.session.executeAsyncScript(SUBSCRIBE, "e2e-reload", 300);
    assert.equal(typeof old, "number", String(old));
    // Loaded again twice: the subscriptions of both earlier documents have gone.
    await w.go("/inbox");
    await w.session.executeAsyncScript(SUBSCRIBE, "e2e-reload", 300);
    await w.go("/inbox");
    const seen = await w.session.executeAsyncScript(EMIT_AND_WATCH, "e2e-reload", old);
    assert.deepEqual(seen, [{ who: "listener", event: "e2e-reload", payload: { n: 1 } }]);
  });

  test("a report streamed after the page loaded again shows its text once", async () => {
    await w.invoke("set_ai_config", { config: { apiUrl: ai.baseUrl, apiKey: "k", modelName: "fake" } });
    ai.state.reply = REPORT;
    await w.go("/ai");
    await w.go("/ai");
    await w.click("button", /生成日报|重新生成/);
    await w.find("button", "复制为 Markdown");
    // The text is drawn as Markdown once the view's code has loaded (the page loaded again just
    // now, so that may come after the report is done).
    await w.find("heading", "今日工作日报", { within: await w.find("article", "报告内容") });
    const shown = await w.session.executeScript(
      "return document.querySelector(\"article[aria-label='报告内容']\").innerText;",
    );
    for (const line of ["今日工作日报", "完成情况", "进度 = 已完成 / 总数", "最后一段文字。"])
      assert.equal(shown.split(line).length - 1, 1, `${line} in ${JSON.stringify(shown)}`);
    assert.ok(!shown.includes("**"), shown);
  });

  sessionEndTest(() => w);
});
