#pragma once
// Marks BackupScheduler as managed state for the call model (ipc/command.hpp).
#include <type_traits>

#include "backup/scheduler.hpp"

namespace kelmora::ipc {
template <class T>
struct ManagedState;
template <>
struct ManagedState<backup::BackupScheduler> : std::true_type {};
}  // namespace kelmora::ipc
