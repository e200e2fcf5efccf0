#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "db/references.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

// Hands the reference's path, whatever its kind, to the system opener.
Result<void> open_reference(AppHandle app, db::references::ActionReference reference);
// Opens only texts that begin with "http://" or "https://".
Result<void> open_url(AppHandle app, std::string url);

}  // namespace kelmora::commands
