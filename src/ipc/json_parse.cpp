/*
 * Parses JSON text into a Boost.JSON value while recording each repeated object key and where it
 * occurred. Parser events reach Handler, which feeds a value_stack to build the result and keeps a
 * parallel stack of frames to know the current path. Duplicates do not fail the parse; they are
 * returned beside the value, and duplicates_below narrows them to one top-level key.
 */
#include "ipc/json_parse.hpp"

#include <string>
#include <unordered_set>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <boost/json/value_stack.hpp>

#include "util.hpp"

namespace kelmora::ipc {

namespace {

using boost::json::string_view;
using boost::system::error_code;

// Builds the value as Boost.JSON's own parser does, and watches the keys of each open object.
struct Handler {
    // basic_parser reads these limits from its handler. The largest size_t means they impose no
    // practical bound; only nesting depth is limited, through the parse options.
    static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

    struct Frame {
        bool object;
        // While an array element is being read, this count is also its zero-based index, which
        // path_to_top relies on.
        std::size_t elements = 0;  // arrays: values completed
        std::unordered_set<std::string> keys;
        std::string key;  // objects: the key of the value being read
    };

    boost::json::value_stack st;
    std::vector<Frame> frames;
    std::string key_part;
    std::vector<DuplicateKey> duplicates;

    // Must run once after each completed value, with the value's own frame already popped, so that
    // the enclosing array is the one counted.
    void value_done() {
        if (!frames.empty() && !frames.back().object)
            ++frames.back().elements;
    }
    // Leaves out the innermost frame, since each outer frame's key or index names the step into
    // the next one. For {"a":[0,{"k":1,"k":2}]} the path is "a", "1"; a repeat in the root object
    // has an empty path.
    std::vector<std::string> path_to_top() const {
        std::vector<std::string> path;
        for (std::size_t i = 0; i + 1 < frames.size(); ++i)
            path.push_back(frames[i].object ? frames[i].key : cat(frames[i].elements));
        return path;
    }

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) {
        frames.push_back(Frame{true, 0, {}, {}});
        return true;
    }
    bool on_object_end(std::size_t n, error_code&) {
        st.push_object(n);
        frames.pop_back();
        value_done();
        return true;
    }
    bool on_array_begin(error_code&) {
        frames.push_back(Frame{false, 0, {}, {}});
        return true;
    }
    bool on_array_end(std::size_t n, error_code&) {
        st.push_array(n);
        frames.pop_back();
        value_done();
        return true;
    }
    // A key may arrive in several pieces, for example around an escape. They are gathered in
    // key_part so that duplicates are compared on the whole unescaped key.
    bool on_key_part(string_view s, std::size_t, error_code&) {
        st.push_chars(s);
        key_part.append(s.data(), s.size());
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code&) {
        st.push_key(s);
        key_part.append(s.data(), s.size());
        auto& top = frames.back();
        // Checked here because the finished object keeps one entry per key and the repeat would be
        // lost. A key seen three times is recorded twice.
        if (!top.keys.insert(key_part).second)
            duplicates.push_back({path_to_top(), key_part});
        top.key = std::move(key_part);
        // A moved-from string has unspecified content, so it is cleared before the next key is
        // appended.
        key_part.clear();
        return true;
    }
    bool on_string_part(string_view s, std::size_t, error_code&) {
        st.push_chars(s);
        return true;
    }
    bool on_string(string_view s, std::size_t, error_code&) {
        st.push_string(s);
        value_done();
        return true;
    }
    // Nothing to gather: the complete number comes with the final integer or double event.
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t i, string_view, error_code&) {
        st.push_int64(i);
        value_done();
        return true;
    }
    bool on_uint64(std::uint64_t u, string_view, error_code&) {
        st.push_uint64(u);
        value_done();
        return true;
    }
    bool on_double(double d, string_view, error_code&) {
        st.push_double(d);
        value_done();
        return true;
    }
    bool on_bool(bool b, error_code&) {
        st.push_bool(b);
        value_done();
        return true;
    }
    bool on_null(error_code&) {
        st.push_null();
        value_done();
        return true;
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }
};

}  // namespace

std::expected<ParsedJson, std::string> parse_json(std::string_view text, std::size_t max_depth) {
    boost::json::parse_options options;
    options.max_depth = max_depth;
    boost::json::basic_parser<Handler> parser(options);
    // The value_stack has to be reset before the first push of a new document.
    parser.handler().st.reset();
    error_code ec;
    // Passing false says no more input follows, so a text that stops midway is an error instead of
    // a pause.
    auto used = parser.write_some(false, text.data(), text.size(), ec);
    // The parser stops after one complete document without an error of its own, so leftover text
    // such as the second number in "1 2" is turned into one here.
    if (!ec && used != text.size())
        ec = boost::json::error::extra_data;
    if (ec == boost::json::error::too_deep)
        return std::unexpected(cat("it nests deeper than ", max_depth, " levels"));
    if (ec)
        return std::unexpected(ec.message());
    // release hands over the finished value and is valid only for a complete document, which the
    // error checks above ensure.
    return ParsedJson{parser.handler().st.release(), std::move(parser.handler().duplicates)};
}

// Strips the leading step from matching paths, making them relative to the value under key: "a",
// "1" becomes "1" for key "a". Repeats in the root object itself have no leading step and are
// dropped.
std::vector<DuplicateKey> duplicates_below(const std::vector<DuplicateKey>& all,
                                           std::string_view key) {
    std::vector<DuplicateKey> out;
    for (const auto& d : all)
        if (!d.path.empty() && d.path.front() == key)
            out.push_back({{d.path.begin() + 1, d.path.end()}, d.key});
    return out;
}

std::string duplicate_field(std::string_view key) {
    return cat("duplicate field `", key, "`");
}

}  // namespace kelmora::ipc
