// The text of a failure for a toast: an Error's message (how AI failures are shown), else the
// rejected value as text (the backend's error texts arrive as plain strings).
export function errorMessage(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
