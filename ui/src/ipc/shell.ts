// The page's side of the shell: everything goes through window.__KELMORA__, which the desktop
// shell injects at document start (and the test bridge installs over HTTP).
import type { CommandResult } from "./command_results";
import type { BackendCommand, Command, CommandArgs, PluginCommand } from "./commands";

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface ChannelLike<T> {
  readonly id: number;
  onmessage: (message: T) => void;
  toJSON(): string;
}

export interface KelmoraInterface {
  readonly platform: string;
  invoke(cmd: string, args?: InvokeArgs): Promise<unknown>;
  transformCallback<T>(callback: (response: T) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  readonly Channel: new <T>(onmessage?: (message: T) => void) => ChannelLike<T>;
  convertFileSrc(filePath: string, protocol?: string): string;
}

declare global {
  interface Window {
    __KELMORA__?: KelmoraInterface;
  }
}

function shell(): KelmoraInterface {
  const iface = globalThis.window?.__KELMORA__;
  if (!iface) throw new Error("window.__KELMORA__ is missing: the page is not running in the Kelmora shell");
  return iface;
}

// The arguments after a backend command's name: its table entry's, optional when it needs none.
export type BackendArgs<C extends BackendCommand> =
  Record<string, never> extends CommandArgs[C] ? [args?: CommandArgs[C]] : [args: CommandArgs[C]];

// Calls a backend or plugin command. A backend command takes the arguments its table entry decodes
// and resolves with what the entry answers (null when it has none); a plugin command takes any
// arguments and resolves with what the caller names. Rejects with the command's error text. A
// command without arguments is called without an object.
export function invoke<C extends BackendCommand>(cmd: C, ...args: BackendArgs<C>): Promise<CommandResult[C]>;
export function invoke<T = unknown>(cmd: PluginCommand, args?: InvokeArgs): Promise<T>;
export function invoke(cmd: Command, args?: InvokeArgs): Promise<unknown> {
  let iface: KelmoraInterface;
  try {
    iface = shell();
  } catch (e) {
    return Promise.reject(String((e as Error).message));
  }
  const answer = iface.invoke(cmd, args);
  if (cmd.startsWith("plugin:")) return answer;
  return answer.then((result) => {
    for (const listener of [...answered])
      try {
        listener(cmd as BackendCommand, args, result);
      } catch (e) {
        console.error("A listener to", cmd, "failed:", e);
      }
    return result;
  });
}

export type AnswerListener = (cmd: BackendCommand, args: InvokeArgs | undefined, result: unknown) => void;
const answered = new Set<AnswerListener>();

// Calls `listener` with every backend command that answered without an error, before the caller
// sees the answer; returns the function that stops it.
export function onCommandAnswered(listener: AnswerListener): () => void {
  answered.add(listener);
  return () => answered.delete(listener);
}

export function transformCallback<T>(callback: (response: T) => void, once = false): number {
  return shell().transformCallback(callback, once);
}

export function unregisterCallback(id: number): void {
  shell().unregisterCallback(id);
}

// A stream of messages from the backend, delivered in the order sent. Pass it as an argument value.
export function createChannel<T>(onmessage?: (message: T) => void): ChannelLike<T> {
  const ChannelClass = shell().Channel;
  return new ChannelClass<T>(onmessage);
}

// The asset-protocol address of a local file (served only under the application data directory).
export function convertFileSrc(filePath: string, protocol = "asset"): string {
  return shell().convertFileSrc(filePath, protocol);
}

// The OS plugin's platform value ("linux").
export function platform(): string {
  return shell().platform;
}
