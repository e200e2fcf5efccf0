// The statuses offered when an action is captured, in this order.
export const CAPTURE_STATUS_OPTIONS = [
  { value: "inbox", label: "收件箱" },
  { value: "ready", label: "待执行" },
  { value: "doing", label: "执行中" },
] as const;

export type CaptureStatus = (typeof CAPTURE_STATUS_OPTIONS)[number]["value"];
