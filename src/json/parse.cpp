/*
 * Parses a whole JSON text in one pass, building the value tree and noting what the tree does not
 * show: repeated keys and, on request, long byte arrays kept out of it. Boost.JSON's parser
 * reports each token to `Handler`, which pushes values onto a value stack and keeps a parallel
 * stack of frames for the open containers, from which paths are made. Further functions narrow the
 * two side lists to one member of the document, and `with_byte_arrays` puts the arrays back into a
 * copy of the tree.
 */
#include "json/parse.hpp"

#include <stdexcept>
#include <string>
#include <unordered_set>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <boost/json/value_stack.hpp>

#include "util.hpp"

namespace kelmora::json {

namespace {

using boost::json::string_view;
using boost::system::error_code;

// Builds the value as Boost.JSON's own parser does, and watches the keys of each open object.
struct Handler {
    // Boost.JSON requires these limits of a handler. The largest `size_t` adds no bound in
    // practice, so nesting is the limit that `parse_json` controls.
    static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

    // One per open container, innermost last: pushed when the container begins and popped when it
    // ends.
    struct Frame {
        bool object;
        // While an element is being read, this count is also its index, which `path_to_top` relies
        // on.
        std::size_t elements = 0;  // arrays: values completed
        std::unordered_set<std::string> keys;
        std::string key;  // objects: the key of the value being read
        // Arrays read apart: every element so far was a byte, and none of them is on the stack.
        bool bytes_only = false;
        std::vector<std::uint8_t> bytes;
    };

    boost::json::value_stack st;
    std::vector<Frame> frames;
    std::string key_part;
    std::vector<DuplicateKey> duplicates;
    bool apart = false;
    std::size_t text_size = 0;
    std::vector<ByteArray> byte_arrays;

    // Runs once for each finished value, and for a container after its own frame is popped, so the
    // count goes to the enclosing array.
    void value_done() {
        if (!frames.empty() && !frames.back().object)
            ++frames.back().elements;
    }
    // The open array met an element that is no byte: its bytes go onto the stack as the values
    // they were, before that element, so the tree is what it would have been.
    void to_tree() {
        if (frames.empty() || !frames.back().bytes_only)
            return;
        auto& top = frames.back();
        // For `[1,2,"x"]` this pushes 1 and 2 just before the string, so the count of 3 given to
        // `on_array_end` matches what lies on the stack.
        for (std::uint8_t b : top.bytes) st.push_int64(b);
        top.bytes_only = false;
        // Swapping with an empty vector gives the memory back at once; `clear()` would keep the
        // capacity.
        std::vector<std::uint8_t>().swap(top.bytes);
    }
    // False means nothing was taken and the caller must push the number itself; true means the
    // element is stored and already counted.
    bool take_byte(std::int64_t i) {
        if (frames.empty() || !frames.back().bytes_only || i < 0 || i > 255)
            return false;
        auto& bytes = frames.back().bytes;
        // Each element takes two characters at the least: reserving that much once touches no
        // more memory than the bytes written, and the array is never copied as it grows.
        if (bytes.size() == kMinByteArray)
            bytes.reserve(text_size / 2 + 1);
        bytes.push_back(static_cast<std::uint8_t>(i));
        value_done();
        return true;
    }
    // The last frame is the container itself, so only the frames outside it give steps. In
    // `{"a":[5,{"k":1,"k":2}]}` the second `k` is met under key `a` with one element completed,
    // which gives the path `a`, `1`.
    std::vector<std::string> path_to_top() const {
        std::vector<std::string> path;
        for (std::size_t i = 0; i + 1 < frames.size(); ++i)
            path.push_back(frames[i].object ? frames[i].key : cat(frames[i].elements));
        return path;
    }

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) {
        // Must come before the new frame is pushed, since it works on the last frame, here still
        // the enclosing container.
        to_tree();
        frames.push_back(Frame{true, 0, {}, {}, false, {}});
        return true;
    }
    bool on_object_end(std::size_t n, error_code&) {
        st.push_object(n);
        frames.pop_back();
        value_done();
        return true;
    }
    bool on_array_begin(error_code&) {
        to_tree();
        frames.push_back(Frame{false, 0, {}, {}, apart, {}});
        return true;
    }
    bool on_array_end(std::size_t n, error_code&) {
        auto& top = frames.back();
        if (top.bytes_only && top.bytes.size() >= kMinByteArray) {
            // None of the elements is on the stack, so the array is made from zero values. The
            // path must be taken before the frame is popped, because `path_to_top` leaves the last
            // frame out.
            st.push_array(0);
            byte_arrays.push_back({path_to_top(), std::move(top.bytes)});
        } else {
            to_tree();
            st.push_array(n);
        }
        frames.pop_back();
        value_done();
        return true;
    }
    bool on_key_part(string_view s, std::size_t, error_code&) {
        st.push_chars(s);
        key_part.append(s.data(), s.size());
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code&) {
        st.push_key(s);
        // A key may arrive in pieces and `s` is only the last of them, so they are joined before
        // keys are compared.
        key_part.append(s.data(), s.size());
        auto& top = frames.back();
        // Each occurrence after the first adds an entry, so a key given three times is listed
        // twice.
        if (!top.keys.insert(key_part).second)
            duplicates.push_back({path_to_top(), key_part});
        top.key = std::move(key_part);
        // A moved-from string has an unspecified value; without this the next key could start with
        // leftover text.
        key_part.clear();
        return true;
    }
    bool on_string_part(string_view s, std::size_t, error_code&) {
        to_tree();
        st.push_chars(s);
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code&) {
        to_tree();
        st.push_string(s);
        value_done();
        return true;
    }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t i, string_view, error_code&) {
        if (take_byte(i))
            return true;
        to_tree();
        st.push_int64(i);
        value_done();
        return true;
    }
    bool on_uint64(std::uint64_t u, string_view, error_code&) {
        to_tree();
        st.push_uint64(u);
        value_done();
        return true;
    }
    bool on_double(double d, string_view, error_code&) {
        // A number such as `1.0` arrives here and sends the array back to the tree, although its
        // value would fit a byte.
        to_tree();
        st.push_double(d);
        value_done();
        return true;
    }
    bool on_bool(bool b, error_code&) {
        to_tree();
        st.push_bool(b);
        value_done();
        return true;
    }
    bool on_null(error_code&) {
        to_tree();
        st.push_null();
        value_done();
        return true;
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }
};

}  // namespace

std::expected<ParsedJson, std::string> parse_json(std::string_view text, std::size_t max_depth,
                                                  ByteArrays byte_arrays) {
    boost::json::parse_options options;
    options.max_depth = max_depth;
    boost::json::basic_parser<Handler> parser(options);
    parser.handler().st.reset();
    parser.handler().apart = byte_arrays == ByteArrays::Apart;
    parser.handler().text_size = text.size();
    error_code ec;
    // `false` says that no more text follows, so a document cut short is an error. Text left over
    // after a complete document is not an error to `write_some`, hence the check on `used`.
    auto used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used != text.size())
        ec = boost::json::error::extra_data;
    if (ec == boost::json::error::too_deep)
        return std::unexpected(cat("it nests deeper than ", max_depth, " levels"));
    if (ec)
        return std::unexpected(ec.message());
    auto& h = parser.handler();
    return ParsedJson{h.st.release(), std::move(h.duplicates), std::move(h.byte_arrays)};
}

std::vector<DuplicateKey> duplicates_below(const std::vector<DuplicateKey>& all,
                                           std::string_view key) {
    std::vector<DuplicateKey> out;
    // A key repeated in the document's own object has an empty path and lies inside no member, so
    // it is left out. For `key` `a`, the path `a`, `1` becomes `1`.
    for (const auto& d : all)
        if (!d.path.empty() && d.path.front() == key)
            out.push_back({{d.path.begin() + 1, d.path.end()}, d.key});
    return out;
}

std::vector<ByteArray> byte_arrays_below(std::vector<ByteArray>&& all, std::string_view key) {
    std::vector<ByteArray> out;
    for (auto& a : all)
        if (!a.path.empty() && a.path.front() == key) {
            // Matching entries are moved out, bytes included, with their first step dropped; the
            // others stay behind in `all`.
            a.path.erase(a.path.begin());
            out.push_back(std::move(a));
        }
    return out;
}

boost::json::value with_byte_arrays(const boost::json::value& value,
                                    const std::vector<const ByteArray*>& arrays, std::size_t skip) {
    boost::json::value out = value;
    for (const ByteArray* a : arrays) {
        boost::json::value* place = &out;
        // With `skip` 1, a path `a`, `0` is followed from `value` by the step `0` alone.
        for (std::size_t i = skip; i < a->path.size(); ++i) {
            const auto& step = a->path[i];
            if (place->is_object()) {
                place = place->as_object().if_contains(step);
            } else if (place->is_array()) {
                std::size_t index = std::stoul(step);
                place = index < place->as_array().size() ? &place->as_array()[index] : nullptr;
            } else {
                place = nullptr;
            }
            if (!place)
                throw std::logic_error("a byte array's path leads nowhere");
        }
        // A key given twice may have kept a later value there, which stays.
        if (!place->is_array() || !place->as_array().empty())
            continue;
        boost::json::array numbers;
        numbers.reserve(a->bytes.size());
        // Signed 64-bit is also the kind these numbers get when the parser leaves them in the
        // tree.
        for (std::uint8_t b : a->bytes) numbers.emplace_back(static_cast<std::int64_t>(b));
        *place = std::move(numbers);
    }
    return out;
}

std::string duplicate_field(std::string_view key) {
    return cat("duplicate field `", key, "`");
}

}  // namespace kelmora::json
