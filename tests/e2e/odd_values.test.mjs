// A database written by another program or edited by hand, one odd value per row: every screen
// shows its rows (what can be read of them) and none says it could not read its list.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, test } from "node:test";
import { pageSession } from "./harness.mjs";
import { createSchema, sqlite } from "./window/big_database.mjs";

const ODD_ROWS = `
PRAGMA ignore_check_constraints = ON;
PRAGMA foreign_keys = OFF;
INSERT INTO persons (id, name, is_archived) VALUES (1, '存档写成文字', 'yes');
INSERT INTO project_collections (id, name, sort_order) VALUES (1, '小数顺序的项目集', 1.5);
INSERT INTO projects (id, name, sort_order, collection_id) VALUES (10, '顺序过大的项目', 1099511627776, 1);
INSERT INTO actions (title, time_estimate) VALUES ('估时写成文字', 'an hour');
INSERT INTO actions (title, time_estimate) VALUES ('估时过大', 1099511627776);
INSERT INTO actions (title, sort_order) VALUES ('顺序过大', 1099511627776);
INSERT INTO actions (title, sort_order) VALUES ('顺序过小', -1099511627776);
INSERT INTO actions (title) VALUES (CAST('二进制标题' AS BLOB));
INSERT INTO actions (title, status, due_date, project_id) VALUES ('日期前有空格', 'ready', ' 2024-03-01', 10);
INSERT INTO actions (title, status, due_date, project_id) VALUES ('只有年月', 'ready', '2024-02', 10);
INSERT INTO actions (title, status, due_date, project_id) VALUES ('日期是数字', 'ready', 20240301, 10);
INSERT INTO actions (title, status, waiting_for_person_id, waiting_since) VALUES ('等着存档的人', 'waiting', 1, 'long ago');
INSERT INTO actions (id, title, status) VALUES (100, '阻塞没有日期', 'blocked');
INSERT INTO blockers (action_id, blocker_type, description, created_at) VALUES (100, 'external', '不知何时', 'last week');
INSERT INTO action_progress (action_id, content, occurred_at) VALUES (100, '没有时间的进展', NULL);
INSERT INTO actions (title, status, completed_at) VALUES ('完成时间不是日期', 'done', 'then');
INSERT INTO reminder_logs (reminder_id, action_id, action_title, triggered_at) VALUES (NULL, 100, CAST('二进制提醒' AS BLOB), 'now');
`;

describe("a database holding odd values", () => {
  let bridge;
  let page;
  const problems = [];

  pageSession(problems, (s) => ({ bridge, page } = s), {
    prepare: async (home) => {
      await createSchema(home);
      await sqlite(join(home, "com.kelmora.app", "kelmora.db"), ODD_ROWS);
    },
  });

  async function visit(path, heading) {
    await page.goto(`${bridge.url}${path}`);
    await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
  }
  const unread = () => page.getByText("无法读取任务列表").count();
  const row = (title) => page.getByRole("listitem", { name: title, exact: true });

  test("the Inbox lists the odd rows", async () => {
    await visit("/inbox", "收件箱");
    for (const title of ["估时写成文字", "估时过大", "顺序过大", "顺序过小", "二进制标题"])
      await row(title).waitFor();
    assert.equal(await unread(), 0);
    assert.deepEqual(problems, []);
  });

  test("the work views and the project show their rows", async () => {
    await visit("/waiting", "等待中");
    await row("等着存档的人").waitFor();
    await page.getByText("存档写成文字").first().waitFor();
    assert.equal(await unread(), 0);
    await visit("/blocked", "阻塞");
    await row("阻塞没有日期").waitFor();
    assert.equal(await unread(), 0);
    await visit("/done", "已完成");
    await row("完成时间不是日期").waitFor();
    assert.equal(await unread(), 0);
    await visit("/projects", "项目");
    await page.getByText("顺序过大的项目").first().click();
    for (const title of ["日期前有空格", "只有年月", "日期是数字"]) await row(title).waitFor();
    await visit("/collections", "项目集");
    await page.getByText("小数顺序的项目集").first().waitFor();
    await visit("/people", "人员");
    await page.getByText("存档写成文字").first().waitFor();
    await visit("/reminder-logs", "提醒记录");
    await page.getByText("二进制提醒").first().waitFor();
    assert.deepEqual(problems, []);
  });
});
