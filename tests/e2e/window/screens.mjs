// The tour of tests/e2e/screens.mjs in the real window, in the scheme GTK asks for (run it under
// Xvfb and a D-Bus session, once as is and once with GTK_THEME=Adwaita:dark):
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node window/screens.mjs
// The screenshots go to build/e2e/window/screens-<scheme>-<route>-<width>x<height>.png.
import { ROUTES } from "../routes.mjs";
import { ProgramWindow } from "./harness.mjs";

const SIZES = [
  [800, 600],
  [1400, 900],
];

const w = await ProgramWindow.start();
try {
  await w.find("heading", "今天");
  const scheme = (await w.session.executeScript(`return matchMedia("(prefers-color-scheme: dark)").matches;`))
    ? "dark"
    : "light";
  await w.invoke("create_action", { input: { title: "一个很长的标题：整理下周评审需要的所有材料并发给大家" } });
  const project = await w.invoke("create_project", { input: { name: "发布新版本", color: "green" } });
  await w.invoke("create_action", { input: { title: "写发布说明", project_id: project.id } });
  for (const [width, height] of SIZES) {
    await w.session.manage().window().setRect({ width, height });
    for (const [path, , title] of ROUTES) {
      await w.go(path);
      await w.find("heading", title);
      await w.shot(`screens-${scheme}${path.replace("/", "-")}-${width}x${height}`);
    }
    await w.go("/inbox");
    await w.click("listitem", "一个很长的标题：整理下周评审需要的所有材料并发给大家");
    await w.find("complementary", "任务详情");
    await w.shot(`screens-${scheme}-inbox-detail-${width}x${height}`);
  }
  console.log(`scheme ${scheme}: screenshots in build/e2e/window/`);
} finally {
  await w.stop();
}
