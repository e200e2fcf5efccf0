#pragma once
// JSON text of calls and settings files, parsed so that a key given twice in one object is known:
// the value tree keeps only the last of them, and the duplicates are listed beside it, for a
// decoder to refuse.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

namespace kelmora::ipc {

// A key that appeared more than once in an object; `path` leads from the document to that object
// (object keys, and array indices as decimal text).
struct DuplicateKey {
    std::vector<std::string> path;
    std::string key;
};

struct ParsedJson {
    boost::json::value value;
    std::vector<DuplicateKey> duplicates;  // in the order they were met
};

// The nesting a call's arguments may have; the page's message wraps them in one more object.
inline constexpr std::size_t kMaxArgumentDepth = 31;

// One whole JSON document; the error names what is wrong with the text.
std::expected<ParsedJson, std::string> parse_json(std::string_view text,
                                                  std::size_t max_depth = kMaxArgumentDepth);

// The duplicates inside the member `key` of the document's object, with paths from that member.
std::vector<DuplicateKey> duplicates_below(const std::vector<DuplicateKey>& all,
                                           std::string_view key);

// "duplicate field `key`"
std::string duplicate_field(std::string_view key);

}  // namespace kelmora::ipc
