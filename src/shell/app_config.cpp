#include "shell/app_config.hpp"

namespace kelmora::shell {

// The page loads from kelmora://localhost; local images come through asset://localhost; the
// page talks to the backend through the web view's message handler, not over the network.
std::string_view configured_csp() {
    return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
           "img-src 'self' asset: asset://localhost blob: data:; font-src 'self' data:; "
           "connect-src 'self'";
}

}  // namespace kelmora::shell
