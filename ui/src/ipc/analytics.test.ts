import { afterEach, describe, expect, it } from "vitest";
import { AnalyticsEvent, recordAnalyticsEvent } from "./analytics";
import { FakeShell } from "./fake_shell";

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

const tick = () => new Promise((r) => setTimeout(r, 0));

describe("recordAnalyticsEvent", () => {
  it("hands the name, and props only when given, to the analytics plugin", () => {
    const fake = new FakeShell();
    fake.install();
    recordAnalyticsEvent(AnalyticsEvent.APP_LAUNCHED);
    recordAnalyticsEvent(AnalyticsEvent.FOCUS_MODE_STARTED, { duration_minutes: 45 });
    expect(fake.argsOf("plugin:aptabase|track_event")).toEqual([
      { name: "app_launched" },
      { name: "focus_mode_started", props: { duration_minutes: 45 } },
    ]);
  });

  it("does nothing outside the shell and never fails", async () => {
    expect(() => recordAnalyticsEvent(AnalyticsEvent.ACTION_CREATED)).not.toThrow();

    const fake = new FakeShell();
    const iface = fake.install();
    (iface as { invoke: unknown }).invoke = () => Promise.reject("analytics.track_event not allowed by ACL");
    const unhandled: unknown[] = [];
    const onUnhandled = (e: unknown) => unhandled.push(e);
    process.on("unhandledRejection", onUnhandled);
    recordAnalyticsEvent(AnalyticsEvent.ACTION_CREATED);
    (iface as { invoke: unknown }).invoke = () => {
      throw new Error("bridge gone");
    };
    expect(() => recordAnalyticsEvent(AnalyticsEvent.ACTION_DROPPED)).not.toThrow();
    await tick();
    process.off("unhandledRejection", onUnhandled);
    expect(unhandled).toEqual([]);
  });
});
