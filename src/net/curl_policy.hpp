#pragma once
// The transport rules every libcurl client of the program follows, decided here once:
// certificates and host names checked, only the caller's protocols for the first request and for
// every redirect, at most kMaxRedirects redirects, no credentials carried to another host, no
// signals. Include only in .cpp files.
#include <curl/curl.h>

namespace kelmora::net {

// The protocols a client may speak, for the first request and for every redirect.
enum class Protocols { Https, HttpOrHttps };

inline constexpr long kMaxRedirects = 10;

// Sets the rules on a transfer; false when libcurl refused one of them.
bool apply_transport_policy(CURL* easy, Protocols protocols);

}  // namespace kelmora::net
