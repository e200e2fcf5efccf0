#pragma once
// The application's fixed configuration: identity, the one window, the page's security policy,
// the asset scope and the updater's settings. Built into the program; never read from a file.
#include <string>
#include <string_view>

namespace kelmora::shell {

// The content security policy of the page as configured, before the build's script hashes are
// added to script-src.
std::string_view configured_csp();

}  // namespace kelmora::shell
