// Usage counts handed to the shell's analytics plugin. Events carry no user content and no record
// id; recording never waits, never fails and never shows anything.

export const AnalyticsEvent = {
  APP_LAUNCHED: "app_launched",
  PROJECT_CREATED: "project_created",
  ACTION_CREATED: "action_created",
  ACTION_COMPLETED: "action_completed",
  ACTION_DROPPED: "action_dropped",
  BLOCKER_CREATED: "blocker_created",
  BLOCKER_RESOLVED: "blocker_resolved",
  FOCUS_MODE_STARTED: "focus_mode_started",
  FOCUS_MODE_COMPLETED: "focus_mode_completed",
  AI_ASSISTANT_OPENED: "ai_assistant_opened",
} as const;

export type AnalyticsEventName = (typeof AnalyticsEvent)[keyof typeof AnalyticsEvent];

export interface AnalyticsProps {
  project_created: { type: string };
  focus_mode_started: { duration_minutes: number };
  focus_mode_completed: { duration_minutes: number };
}

type PropsOf<N extends AnalyticsEventName> = N extends keyof AnalyticsProps ? [props: AnalyticsProps[N]] : [];

export function recordAnalyticsEvent<N extends AnalyticsEventName>(name: N, ...props: PropsOf<N>): void {
  // Outside the shell (a plain browser during development) there is nobody to tell.
  const iface = globalThis.window?.__KELMORA__;
  if (!iface) return;
  try {
    const args: Record<string, unknown> = { name };
    if (props.length > 0) args.props = props[0];
    // The outcome is not looked at; a refused or failed call must not surface as an unhandled rejection.
    void iface.invoke("plugin:aptabase|track_event", args).catch(() => {});
  } catch {
    // Starting the call failed: dropped on purpose.
  }
}
