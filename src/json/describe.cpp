/*
 * Puts a JSON value into the words that error messages use for it. Booleans, numbers and strings
 * are shown with their content, while null, arrays and objects are named by kind alone, so a
 * message does not grow with the size of a container. `invalid_type` sets that phrase beside the
 * caller's wording of what was expected.
 */
#include "json/describe.hpp"

#include <cstdio>

#include "json/writer.hpp"
#include "util.hpp"

namespace kelmora::json {

namespace {
// A text as a debug form: in double quotes, with quotes, backslashes and control characters
// escaped.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        // Where plain `char` is signed, a byte of 0x80 or more would be negative and pass the `c <
        // 0x20` test below, so UTF-8 text would come out as escapes.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}
}  // namespace

std::string describe_found(const boost::json::value& v) {
    switch (v.kind()) {
        case boost::json::kind::null:
            return "null";
        case boost::json::kind::bool_:
            return v.get_bool() ? "boolean `true`" : "boolean `false`";
        case boost::json::kind::int64:
            return cat("integer `", v.get_int64(), "`");
        case boost::json::kind::uint64:
            return cat("integer `", v.get_uint64(), "`");
        case boost::json::kind::double_: {
            std::string n;
            json::write_json_double(n, v.get_double());
            return cat("floating point `", n, "`");
        }
        case boost::json::kind::string:
            return "string " + quoted(v.get_string());
        case boost::json::kind::array:
            return "sequence";
        case boost::json::kind::object:
            return "map";
    }
    return "unknown";
}

std::string invalid_type(const boost::json::value& found, std::string_view expected) {
    return cat("invalid type: ", describe_found(found), ", expected ", expected);
}

}  // namespace kelmora::json
