#pragma once
#include <span>

#include "ipc/call.hpp"

namespace kelmora::ipc {
struct CommandSpec;
}

namespace kelmora {

// Every command of the program, by name, with its mode and keys.
std::span<const ipc::CommandSpec> command_table();

// Looks the call's name up exactly (byte for byte) and runs its handler. Returns false, leaving
// the call untouched, when no command has that name.
bool invoke_handler(ipc::Call& call);

// The shell's answer to a name that is not a command: "Command {} not found".
void reject_unknown_command(ipc::Call& call);

}  // namespace kelmora
