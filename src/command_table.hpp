#pragma once
#include <span>

#include "ipc/call.hpp"

namespace kelmora::ipc {
struct CommandSpec;
}
namespace kelmora::shell {
struct CallOrigin;
}

namespace kelmora {

// Every command of the program, by name, with its mode and keys.
std::span<const ipc::CommandSpec> command_table();

// Looks the call's name up exactly (byte for byte) and runs its handler. Returns false, leaving
// the call untouched, when no command has that name.
bool invoke_handler(ipc::Call& call);

// Answers a call that is no plugin call: the command of its name, or "Command {} not found".
void run_command(ipc::Call call);

// Answers any call from the page: plugin keys pass the shell's permission check and go to their
// plugin, every other name to the command table; unknown names get "Command {} not found". The
// test bridge and the probes send every call here; the desktop shell answers plugin calls itself
// and hands the others to run_command, so it never sees the table.
void dispatch_page_call(ipc::Call call, const shell::CallOrigin& origin);

}  // namespace kelmora
