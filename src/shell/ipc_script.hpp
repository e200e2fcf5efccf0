#pragma once
// The page interface script (resources/ipc/kelmora_ipc.js), injected at document start.
#include <string_view>

namespace kelmora::shell {

std::string_view ipc_script();

}  // namespace kelmora::shell
