// Only the page's own top frame reaches the commands: a frame inside it (the program's own page
// again, sandboxed with an opaque origin or not) that posts to the message handler is refused,
// and the program logs it. Script in such a frame runs here through WebDriver, as script that got into the
// page by some other way would.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { ProgramWindow } from "./harness.mjs";

const POST = `
const [message, done] = arguments;
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kelmora;
if (!handler) return done({ none: true });
let post;
try {
  post = handler.postMessage(message);
} catch (e) {
  return done({ thrown: String(e) });
}
Promise.resolve(post).then((reply) => done({ reply }), (e) => done({ refused: String(e) }));
`;

const GET_AI_CONFIG = JSON.stringify({ cmd: "get_ai_config", args: {} });

describe("frames other than the page's own top frame", () => {
  let w;

  before(async () => {
    w = await ProgramWindow.start({ env: { KELMORA_LOG: "1" } });
    await w.find("heading", "今天");
    await w.invoke("set_ai_config", {
      config: { apiUrl: "https://ai.test/v1", apiKey: "sk-frame-secret", modelName: "m" },
    });
  });

  after(async () => {
    await w?.session.switchTo().defaultContent();
    await w?.stop();
  });

  async function inFrame(attributes) {
    await w.session.switchTo().defaultContent();
    await w.session.executeAsyncScript(
      `const [attributes, done] = arguments;
       document.getElementById("foreign")?.remove();
       const f = document.createElement("iframe");
       f.id = "foreign";
       for (const [k, v] of Object.entries(attributes)) f.setAttribute(k, v);
       f.addEventListener("load", () => done(), { once: true });
       document.body.append(f);`,
      attributes,
    );
    await w.session.switchTo().frame(await w.session.findElement(By.id("foreign")));
    const r = await w.session.executeAsyncScript(POST, GET_AI_CONFIG);
    await w.session.switchTo().defaultContent();
    return r;
  }

  test("a sandboxed frame and a frame of the page's origin are refused and logged", async () => {
    const refused = { refused: "calls are accepted only from the program's own page" };
    // The view loads nothing but the program's own pages, so a frame holds one of them.
    for (const attributes of [
      { sandbox: "allow-scripts", src: "/" },
      { sandbox: "allow-scripts allow-same-origin", src: "/" },
      { src: "/" },
    ]) {
      const r = await inFrame(attributes);
      assert.deepEqual(r, refused, JSON.stringify(attributes));
      assert.ok(!JSON.stringify(r).includes("sk-frame-secret"));
    }
    await w.eventually(
      () =>
        w.programLog().includes(
          "ERROR kelmora::shell: A call from a frame that is not the program's own page was refused: kelmora://localhost/",
        ),
      "the refusal in the program's log",
    );
  });

  test("the top frame still reaches the commands", async () => {
    const r = await w.session.executeAsyncScript(POST, GET_AI_CONFIG);
    assert.equal(JSON.parse(r.reply).ok, true, JSON.stringify(r));
    assert.equal(JSON.parse(r.reply).value.apiKey, "sk-frame-secret");
    assert.deepEqual(await w.problems(), []);
  });
});
