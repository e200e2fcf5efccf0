#pragma once
// The libcurl handles as owning pointers, and the one global initialisation; shared by every
// HTTP client of the program. Include only in .cpp files.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace kelmora::net {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// A header list of the given lines ("Name: value"); null when memory ran out.
inline HeaderList header_list(const std::vector<std::string>& lines) {
    HeaderList list;
    for (const auto& line : lines) {
        curl_slist* next = curl_slist_append(list.get(), line.c_str());
        if (!next)
            return nullptr;
        (void)list.release();  // `next` is the same list, one line longer
        list.reset(next);
    }
    return list;
}

// curl_global_init is not thread-safe on its own; every client calls this first.
inline void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace kelmora::net
