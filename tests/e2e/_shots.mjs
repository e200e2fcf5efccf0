import { startBridge, startBrowser } from "./harness.mjs";
const bridge = await startBridge();
const browser = await startBrowser();
const call = async (cmd, args = {}) => {
  const r = await fetch(`${bridge.url}/invoke/${encodeURIComponent(cmd)}`, { method: "POST", body: JSON.stringify(args) });
  return r.json();
};
const c = await call("create_collection", { input: { name: "工作", color: "green", description: "工作相关" } });
await call("create_collection", { input: { name: "生活", color: "red" } });
const p = await call("create_project", { input: { name: "网站改版" } });
await call("update_project", { id: p.id, input: { collection_id: c.id } });
await call("create_action", { input: { title: "写文案", project_id: p.id, status: "ready" } });
const page = await browser.context.newPage();
page.on("console", (m) => m.type() === "error" && console.log("console:", m.text()));
page.on("pageerror", (e) => console.log("pageerror:", e.message));
for (const [route, click] of [["collections", "工作"], ["ai", null], ["help", null], ["settings", null]]) {
  await page.goto(`${bridge.url}/${route}`);
  await page.waitForTimeout(800);
  if (click) { await page.getByRole("button", { name: click }).first().click(); await page.waitForTimeout(500); }
  await page.screenshot({ path: `/tmp/i21/shots/${route}.png` });
}
for (const s of ["AI 配置", "数据备份", "更新记录", "关于"]) {
  await page.getByRole("button", { name: s }).click();
  await page.waitForTimeout(600);
  await page.screenshot({ path: `/tmp/i21/shots/settings-${s.replace(/ /g, "")}.png` });
}
await page.goto(`${bridge.url}/ai`);
await page.getByRole("tab", { name: "洞察" }).click();
await page.waitForTimeout(500);
await page.screenshot({ path: `/tmp/i21/shots/ai-insight.png` });
await browser.close();
await bridge.stop();
