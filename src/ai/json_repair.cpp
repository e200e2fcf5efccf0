/*
 * Walks a JSON text once with a small state machine, then appends what is needed to make a cut-off
 * text complete. During the walk, a stack of open brackets, the token expected next and the scalar
 * being read describe the exact point reached. A byte that cannot occur there ends the walk and
 * returns the input as it came. After the walk, the unfinished scalar is completed first, then the
 * gap its surroundings leave, and last the open brackets are closed from the inside out.
 */
#include "ai/json_repair.hpp"

#include <cstddef>
#include <vector>

#include "base/utf8.hpp"

namespace kelmora::ai {

namespace {

// The "First" states differ from their plain forms in one point: they accept the closing bracket.
// So "[]" passes, while "[1,]" is returned unchanged.
enum class Want {
    TopValue,         // nothing read yet
    ObjectKeyFirst,   // after '{'
    ObjectKey,        // after ',' in an object
    Colon,            // after a key
    ObjectValue,      // after ':'
    ArrayValueFirst,  // after '['
    ArrayValue,       // after ',' in an array
    CommaOrEnd,       // after a value inside a container
    Done,             // after the top-level value
};

// The kind of scalar the walk is inside. While it is not None, the expected token still names the
// place the scalar fills, and moves on only when the scalar ends.
enum class Scalar { None, String, Number, Literal };

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::string repair_json(std::string_view text) {
    std::vector<char> open;  // '{' or '['
    Want want = Want::TopValue;
    Scalar scalar = Scalar::None;
    bool key = false;           // the open string is a key
    bool escape = false;        // a backslash was the last byte of the open string
    std::size_t escape_at = 0;  // where an unfinished escape begins
    int hex_left = 0;           // digits still due in a \u escape
    std::string_view literal;   // the literal being read
    std::size_t literal_read = 0;
    std::size_t comma_at = 0;

    // Must run after a bracket is popped, since the stack then tells whether the finished value
    // was the top-level one or sits in a container. It also guarantees that CommaOrEnd implies a
    // non-empty stack, which the open.back() calls below rely on.
    auto value_done = [&] { want = open.empty() ? Want::Done : Want::CommaOrEnd; };
    auto expects_value = [&] {
        return want == Want::TopValue || want == Want::ObjectValue ||
               want == Want::ArrayValueFirst || want == Want::ArrayValue;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (scalar == Scalar::String) {
            if (hex_left > 0) {
                bool hex =
                    (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                if (!hex)
                    return std::string(text);
                --hex_left;
            } else if (escape) {
                // One byte after the backslash completes an escape, so an escaped quote does not
                // end the string. Only 'u' asks for more.
                escape = false;
                if (c == 'u')
                    hex_left = 4;
            } else if (c == '\\') {
                escape = true;
                // Remembered so that a cut inside the escape can drop it whole, backslash
                // included.
                escape_at = i;
            } else if (c == '"') {
                scalar = Scalar::None;
                if (key)
                    want = Want::Colon;
                else
                    value_done();
            }
            continue;
        }
        if (scalar == Scalar::Number) {
            bool part =
                (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
            if (part)
                continue;
            // A number has no end mark: the first byte that cannot belong to it ends it. That byte
            // is not consumed but falls through to the checks below, so in "[12,3]" the comma is
            // still seen as a comma.
            scalar = Scalar::None;
            value_done();
        } else if (scalar == Scalar::Literal) {
            if (literal_read < literal.size() && c == literal[literal_read]) {
                ++literal_read;
                // A literal ends on its last letter, without waiting for the next byte as a number
                // does.
                if (literal_read == literal.size()) {
                    scalar = Scalar::None;
                    value_done();
                }
                continue;
            }
            return std::string(text);
        }
        if (is_space(c))
            continue;
        if (expects_value()) {
            if (c == '{') {
                open.push_back('{');
                want = Want::ObjectKeyFirst;
            } else if (c == '[') {
                open.push_back('[');
                want = Want::ArrayValueFirst;
            } else if (c == '"') {
                scalar = Scalar::String;
                key = false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                scalar = Scalar::Number;
            } else if (c == 't' || c == 'f' || c == 'n') {
                literal = c == 't' ? "true" : c == 'f' ? "false" : "null";
                literal_read = 1;
                scalar = Scalar::Literal;
            } else if (c == ']' && want == Want::ArrayValueFirst) {
                open.pop_back();
                value_done();
            } else {
                return std::string(text);
            }
            continue;
        }
        switch (want) {
            case Want::ObjectKeyFirst:
            case Want::ObjectKey:
                if (c == '"') {
                    scalar = Scalar::String;
                    key = true;
                } else if (c == '}' && want == Want::ObjectKeyFirst) {
                    open.pop_back();
                    value_done();
                } else {
                    return std::string(text);
                }
                break;
            case Want::Colon:
                if (c != ':')
                    return std::string(text);
                want = Want::ObjectValue;
                break;
            case Want::CommaOrEnd:
                if (c == ',') {
                    // Kept because a comma at the end of the text has to be cut off again, along
                    // with any white space behind it.
                    comma_at = i;
                    want = open.back() == '{' ? Want::ObjectKey : Want::ArrayValue;
                } else if ((c == '}' && open.back() == '{') || (c == ']' && open.back() == '[')) {
                    open.pop_back();
                    value_done();
                } else {
                    return std::string(text);
                }
                break;
            default:
                // Anything after the top-level value: not ours to mend.
                return std::string(text);
        }
    }

    std::size_t cut = text.size();
    std::string tail;
    // Each unfinished scalar calls value_done, so the expected token becomes CommaOrEnd or Done
    // and the second switch adds nothing more. Without that, "[1,2" would still be expecting an
    // array value and lose its 2 along with the comma.
    switch (scalar) {
        case Scalar::String:
            if (hex_left > 0 || escape)
                cut = escape_at;
            else
                cut -= unfinished_utf8(text.substr(0, cut));
            tail += '"';
            // A key cut short gets its value here: {"a becomes {"a":null}.
            if (key)
                tail += ":null";
            value_done();
            break;
        case Scalar::Number: {
            // The number runs to the end of the text, so its last byte is the text's last byte. A
            // sign, point or exponent mark needs a digit after it: "[1." becomes "[1.0]" and "-"
            // becomes "-0".
            char last = text.back();
            if (last == '-' || last == '+' || last == '.' || last == 'e' || last == 'E')
                tail += '0';
            value_done();
            break;
        }
        case Scalar::Literal:
            // Adds the letters not yet read: "[tr" has two read, so "ue" follows and the result is
            // "[true]".
            tail += literal.substr(literal_read);
            value_done();
            break;
        case Scalar::None:
            break;
    }
    // Reached with a state other than CommaOrEnd or Done only when the text stopped between
    // tokens. {"a":1, is cut at its comma, {"a" gains :null and {"a": gains null.
    switch (want) {
        case Want::ObjectKey:
        case Want::ArrayValue:
            cut = comma_at;
            break;
        case Want::Colon:
            tail += ":null";
            break;
        case Want::ObjectValue:
            tail += "null";
            break;
        default:
            break;
    }
    std::string out(text.substr(0, cut));
    out += tail;
    // The last bracket opened is closed first, so an array open inside an object ends as "]}".
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += *it == '{' ? '}' : ']';
    return out;
}

}  // namespace kelmora::ai
