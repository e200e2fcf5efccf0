#pragma once
// Marks AppState as managed state for the call model (ipc/command.hpp).
#include <type_traits>

#include "state.hpp"

namespace kelmora::ipc {
template <class T>
struct ManagedState;
template <>
struct ManagedState<AppState> : std::true_type {};
}  // namespace kelmora::ipc
