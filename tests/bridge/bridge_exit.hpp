#pragma once
// How the bridge ends. It serves until it is told to stop (the tray's "quit", the process
// plugin, SIGTERM or SIGINT) and then ends at once, with its serving threads still running. In
// the sanitizer build LeakSanitizer looks for leaked blocks first: a leak ends the process with
// the sanitizer's report and exit code instead.
namespace kelmora::bridge {

// Blocks SIGTERM and SIGINT in the calling thread, and so in every thread it starts later, and
// starts a thread that takes them and ends the process (its end status stays that of the signal).
// Call before any other thread starts.
void take_end_signals();

// Ends the process with `code`.
[[noreturn]] void end_process(int code);

}  // namespace kelmora::bridge
