// The platform the shell names ("linux", "macos", "windows"), or the browser's outside the shell.
// The one read of the shell's object outside ipc/: a constant the shell sets before the page
// runs, which the pure keyboard rules of lib/ need and lib imports nothing of ours. The lint
// allows this file alone.
export function shellPlatform(): string {
  const shell = (globalThis.window as { __KELMORA__?: { readonly platform?: string } } | undefined)
    ?.__KELMORA__;
  return shell?.platform ?? globalThis.navigator?.platform ?? "";
}
