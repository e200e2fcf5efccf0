#pragma once
// JSON text of calls and settings files, parsed so that a key given twice in one object is known:
// the value tree keeps only the last of them, and the duplicates are listed beside it, for a
// decoder to refuse.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

namespace kelmora::json {

// A key that appeared more than once in an object; `path` leads from the document to that object
// (object keys, and array indices as decimal text).
struct DuplicateKey {
    std::vector<std::string> path;
    std::string key;
};

// A long array whose every element is an integer from 0 to 255 (an image's bytes), kept as bytes:
// a value per byte would take some 40 times the bytes' size. Its place in the value tree holds
// an empty array; `path` leads there as a duplicate's path does.
struct ByteArray {
    std::vector<std::string> path;
    std::vector<std::uint8_t> bytes;
};

struct ParsedJson {
    boost::json::value value;
    std::vector<DuplicateKey> duplicates;  // in the order they were met
    std::vector<ByteArray> byte_arrays = {};  // only with ByteArrays::Apart, in document order
};

enum class ByteArrays { InTree, Apart };

// Arrays shorter than this stay in the tree: the side list is for payloads, not for lists of ids.
inline constexpr std::size_t kMinByteArray = 1024;

// The nesting a document may have unless its reader allows more.
inline constexpr std::size_t kDefaultMaxDepth = 31;

// One whole JSON document; the error names what is wrong with the text.
std::expected<ParsedJson, std::string> parse_json(std::string_view text,
                                                  std::size_t max_depth = kDefaultMaxDepth,
                                                  ByteArrays byte_arrays = ByteArrays::InTree);

// The duplicates inside the member `key` of the document's object, with paths from that member.
std::vector<DuplicateKey> duplicates_below(const std::vector<DuplicateKey>& all,
                                           std::string_view key);

// The byte arrays inside the member `key`, with paths from that member.
std::vector<ByteArray> byte_arrays_below(std::vector<ByteArray>&& all, std::string_view key);

// The value with the byte arrays put back in place as arrays of integers; their paths lead from
// `value` after their first `skip` steps.
boost::json::value with_byte_arrays(const boost::json::value& value,
                                    const std::vector<const ByteArray*>& arrays,
                                    std::size_t skip = 0);

// "duplicate field `key`"
std::string duplicate_field(std::string_view key);

}  // namespace kelmora::json
