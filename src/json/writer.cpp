#include "json/writer.hpp"

#include <charconv>
#include <cmath>
#include <mutex>

#include "base/utf8.hpp"

namespace kelmora::json {

namespace {
// Below this an answer's buffer is not worth keeping: the allocator serves it from memory it
// already holds. Above it, a new buffer means fresh pages, each one a page fault when written.
constexpr std::size_t kKeepFrom = 64 * 1024;

struct SpareBuffer {
    std::mutex mutex;
    std::string buffer;
};
SpareBuffer& spare() {
    static SpareBuffer s;
    return s;
}
}  // namespace

std::string take_answer_buffer(std::size_t capacity) {
    std::string out;
    if (capacity >= kKeepFrom) {
        auto& s = spare();
        std::lock_guard lock(s.mutex);
        out.swap(s.buffer);
    }
    out.clear();
    out.reserve(capacity);
    return out;
}

void recycle_answer_buffer(std::string buffer) {
    if (buffer.capacity() < kKeepFrom)
        return;
    auto& s = spare();
    std::lock_guard lock(s.mutex);
    // The larger one is kept; the other is freed when `buffer` goes.
    if (buffer.capacity() > s.buffer.capacity())
        s.buffer.swap(buffer);
}

void write_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // Runs of characters that need no escape are copied whole. The text is never anything but
    // UTF-8: an invalid part is written as U+FFFD.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::size_t bad = 0;
            std::size_t n = utf8_sequence(text.substr(i), bad);
            if (n) {
                i += n - 1;
                continue;
            }
            out.append(text.data() + run, i - run);
            out += kReplacementCharacter;
            i += bad - 1;
            run = i + 1;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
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
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void write_json_int(std::string& out, std::int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void write_json_uint(std::string& out, std::uint64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

// Shortest text that reads back to the same number, with ".0" on whole numbers; JSON has no
// infinities or NaN, so those are written as null.
template <class F>
void write_shortest(std::string& out, F value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string_view text(buf, static_cast<std::size_t>(end - buf));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

void write_json_double(std::string& out, double value) {
    write_shortest(out, value);
}

void write_json_float(std::string& out, float value) {
    write_shortest(out, value);
}

void write_json_value(std::string& out, const boost::json::value& v) {
    switch (v.kind()) {
        case boost::json::kind::null:
            out += "null";
            break;
        case boost::json::kind::bool_:
            out += v.get_bool() ? "true" : "false";
            break;
        case boost::json::kind::int64:
            write_json_int(out, v.get_int64());
            break;
        case boost::json::kind::uint64:
            write_json_uint(out, v.get_uint64());
            break;
        case boost::json::kind::double_:
            write_json_double(out, v.get_double());
            break;
        case boost::json::kind::string:
            write_json_string(out, v.get_string());
            break;
        case boost::json::kind::array: {
            out += '[';
            bool first = true;
            for (const auto& item : v.get_array()) {
                if (!first)
                    out += ',';
                first = false;
                write_json_value(out, item);
            }
            out += ']';
            break;
        }
        case boost::json::kind::object: {
            out += '{';
            bool first = true;
            for (const auto& kv : v.get_object()) {
                if (!first)
                    out += ',';
                first = false;
                write_json_string(out, kv.key());
                out += ':';
                write_json_value(out, kv.value());
            }
            out += '}';
            break;
        }
    }
}

}  // namespace kelmora::json
