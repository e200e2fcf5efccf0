/*
 * Turns the protocol choice into libcurl's comma-separated list and sets it, with the redirect and
 * certificate options, on one easy handle. The calls are chained with &&, so the first refusal
 * skips the rest and leaves the handle partly configured.
 */
#include "net/curl_policy.hpp"

namespace kelmora::net {

namespace {

const char* protocol_list(Protocols protocols) {
    switch (protocols) {
        case Protocols::Https:
            return "https";
        case Protocols::HttpOrHttps:
            return "http,https";
    }
    // Reached only by a value outside the enumerators, which gets the narrower list.
    return "https";
}

}  // namespace

bool apply_transport_policy(CURL* h, Protocols protocols) {
    const char* list = protocol_list(protocols);
    return curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, list) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, list) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
           // A custom Authorization header goes to the first host only.
           curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
}

}  // namespace kelmora::net
