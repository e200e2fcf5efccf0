/*
 * Reads JSON text by moving one index forward over it, with each step returning either its result
 * or a `Failure` that stops the read. `value` looks at the next byte and goes to a container or a
 * scalar; containers call `value` again for their members, within a nesting budget. The steps for
 * keys, colons, elements and closing brackets are separate methods that must be called in the
 * order of the text, as `object_value` and `array_value` do. `read_document` reads one value and
 * then requires the end of the text.
 */
#include "json/reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/utf8.hpp"
#include "json/describe.hpp"
#include "util.hpp"

namespace kelmora::json {

namespace {

// Only the four whitespace characters of JSON; `std::isspace` would also take vertical tabs and
// form feeds and depends on the locale.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// A failure that was given no position is shown with the default one, so `fix` has to run first
// where the place matters.
std::string Failure::text() const {
    Position p = at.value_or(Position{});
    return cat(description, " at line ", p.line, " column ", p.column);
}

std::optional<char> Reader::peek() const {
    if (index_ >= text_.size())
        return std::nullopt;
    return text_[index_];
}

// The skipped whitespace is consumed for good, so positions taken afterwards count it.
std::optional<char> Reader::peek_after_space() {
    while (index_ < text_.size() && is_space(text_[index_])) ++index_;
    return peek();
}

namespace {
// Counts bytes, not characters: a two-byte UTF-8 character moves the column by two. Each call
// scans from the start of the text, so it suits the error path and not the reading of each value.
Position position_of(std::string_view text, std::size_t end) {
    Position p;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 0;
        } else {
            ++p.column;
        }
    }
    return p;
}
}  // namespace

Position Reader::position() const {
    return position_of(text_, index_);
}

Position Reader::peek_position() const {
    // Counts the next, still unread byte as well, where `position` stops at the consumed ones. At
    // `x` in `[1 x` the index is 3, so this gives column 4 and `position` gives 3. The `min` keeps
    // the scan inside the text when everything has been read.
    return position_of(text_, std::min(text_.size(), index_ + 1));
}

Failure Reader::fix(Failure f) const {
    // A position that is already set is kept, since it was taken nearer to the problem.
    if (!f.at)
        f.at = position();
    return f;
}

std::expected<void, Failure> Reader::enter() {
    // The check comes before the decrement, so a refused container takes nothing from the budget
    // and needs no matching `leave`.
    if (remaining_depth_ == 0)
        return std::unexpected(peek_error("recursion limit exceeded"));
    --remaining_depth_;
    return {};
}

// Matches the letters after the first, which the caller has consumed. Each byte is eaten before it
// is compared, so the reported position includes the one that did not fit.
std::expected<void, Failure> Reader::ident(std::string_view rest) {
    for (char expected : rest) {
        auto c = peek();
        if (!c)
            return std::unexpected(error(kEofValue));
        eat();
        if (*c != expected)
            return std::unexpected(error("expected ident"));
    }
    return {};
}

// Starts just after the opening quote and returns with the closing quote consumed. The result is
// the decoded text, with escapes already replaced.
Result<std::string> Reader::string_rest() {
    std::string out;
    while (true) {
        if (index_ >= text_.size())
            return std::unexpected(error(kEofString));
        auto c = static_cast<unsigned char>(text_[index_]);
        if (c == '"') {
            eat();
            return out;
        }
        // JSON allows control characters in a string only as escapes, so a raw line break ends
        // here too.
        if (c < 0x20) {
            eat();
            return std::unexpected(
                error("control character (\\u0000-\\u001F) found while parsing a string"));
        }
        if (c >= 0x80) {
            std::size_t bad = 0;
            // A length of 0 marks an invalid sequence; otherwise the whole character is copied at
            // once, so its later bytes are not examined one by one.
            std::size_t n = utf8_sequence(text_.substr(index_), bad);
            if (n == 0) {
                eat();
                return std::unexpected(error("invalid unicode code point"));
            }
            out.append(text_.substr(index_, n));
            index_ += n;
            continue;
        }
        eat();
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        auto e = peek();
        if (!e)
            return std::unexpected(error(kEofString));
        eat();
        switch (*e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                // Reads exactly four hex digits in either case, so `00e9` gives 0xE9. It is used
                // for both halves of a surrogate pair.
                auto hex4 = [&]() -> Result<std::uint32_t> {
                    std::uint32_t v = 0;
                    for (int i = 0; i < 4; ++i) {
                        auto h = peek();
                        if (!h)
                            return std::unexpected(error(kEofString));
                        eat();
                        int d = is_digit(*h)               ? *h - '0'
                                : (*h >= 'a' && *h <= 'f') ? *h - 'a' + 10
                                : (*h >= 'A' && *h <= 'F') ? *h - 'A' + 10
                                                           : -1;
                        if (d < 0)
                            return std::unexpected(error("invalid escape"));
                        v = v * 16 + static_cast<std::uint32_t>(d);
                    }
                    return v;
                };
                auto first = hex4();
                if (!first)
                    return std::unexpected(first.error());
                std::uint32_t cp = *first;
                // The second half of a pair cannot stand first.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return std::unexpected(error("lone leading surrogate in hex escape"));
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (text_.substr(index_, 2) != "\\u") {
                        // Text that stops where the second escape should begin is reported as an
                        // unfinished string, not as a lone surrogate.
                        if (text_.substr(index_) == "" || text_.substr(index_) == "\\")
                            return std::unexpected(error(kEofString));
                        return std::unexpected(error("lone leading surrogate in hex escape"));
                    }
                    index_ += 2;
                    auto second = hex4();
                    if (!second)
                        return std::unexpected(second.error());
                    if (*second < 0xDC00 || *second > 0xDFFF)
                        return std::unexpected(error("lone leading surrogate in hex escape"));
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default:
                return std::unexpected(error("invalid escape"));
        }
    }
}

// Walks the JSON number grammar first and converts the matched text afterwards, because
// `from_chars` alone would accept forms that JSON forbids, such as `01`. The caller has already
// seen a minus sign or a digit at the index.
Result<boost::json::value> Reader::number() {
    std::size_t start = index_;
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        eat();
        auto c = peek();
        if (!c)
            return std::unexpected(error(kEofValue));
        if (!is_digit(*c)) {
            eat();
            return std::unexpected(error("invalid number"));
        }
    }
    // A leading zero must stand alone before any fraction or exponent: `0` and `0.5` pass, `01`
    // does not.
    if (peek() == '0') {
        eat();
        if (auto c = peek(); c && is_digit(*c))
            return std::unexpected(peek_error("invalid number"));
    } else {
        while (peek() && is_digit(*peek())) eat();
    }
    bool integral = true;
    if (peek() == '.') {
        integral = false;
        eat();
        if (!peek())
            return std::unexpected(peek_error(kEofValue));
        // At least one digit must follow the point, so `1.` and `1.e5` are refused.
        if (!is_digit(*peek()))
            return std::unexpected(peek_error("invalid number"));
        while (peek() && is_digit(*peek())) eat();
    }
    if (peek() == 'e' || peek() == 'E') {
        integral = false;
        eat();
        if (peek() == '+' || peek() == '-')
            eat();
        if (!peek())
            return std::unexpected(peek_error(kEofValue));
        if (!is_digit(*peek()))
            return std::unexpected(peek_error("invalid number"));
        while (peek() && is_digit(*peek())) eat();
    }
    std::string_view lexeme = text_.substr(start, index_ - start);
    const char* first = lexeme.data();
    const char* last = lexeme.data() + lexeme.size();
    if (integral) {
        // The sign decides the kind: `-5` becomes an int64 and `5` a uint64, however small. Code
        // that tests the kind of a number from here must accept both. The unsigned branch reaches
        // 18446744073709551615; one more overflows and falls through to floating point.
        if (negative) {
            std::int64_t v = 0;
            auto [p, ec] = std::from_chars(first, last, v);
            if (ec == std::errc{} && p == last)
                return boost::json::value(v);
        } else {
            std::uint64_t v = 0;
            auto [p, ec] = std::from_chars(first, last, v);
            if (ec == std::errc{} && p == last)
                return boost::json::value(v);
        }
    }
    // Integers beyond 64 bits are read as floating point, like every other number.
    double d = 0;
    auto [p, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range && std::abs(d) > 1.0)
        return std::unexpected(error("number out of range"));
    if (ec == std::errc::result_out_of_range)
        d = negative ? -0.0 : 0.0;
    return boost::json::value(d);
}

// A value that is not a container, starting at the byte `c` already peeked.
Result<boost::json::value> Reader::scalar(char c) {
    // Eats the first letter, then matches the rest. What follows the word is not checked here: in
    // `nullx` the value is null and `x` is left for the next step to refuse.
    auto literal = [this](std::string_view rest,
                          boost::json::value v) -> Result<boost::json::value> {
        eat();
        if (auto ok = ident(rest); !ok)
            return std::unexpected(ok.error());
        return v;
    };
    switch (c) {
        case 'n':
            return literal("ull", nullptr);
        case 't':
            return literal("rue", true);
        case 'f':
            return literal("alse", false);
        case '"': {
            // `string_rest` expects the opening quote to be gone, whereas `number` needs its first
            // byte still unread to see the sign.
            eat();
            auto s = string_rest();
            if (!s)
                return std::unexpected(s.error());
            return boost::json::value(boost::json::string(*s));
        }
        default:
            if (c == '-' || is_digit(c))
                return number();
            return std::unexpected(peek_error("expected value"));
    }
}

// Builds the message for a value of the wrong type at the current place. A scalar is read in full
// so that the message can quote it, and if it is malformed its own error is returned instead.
Failure Reader::peek_invalid_type(std::string_view expected) {
    auto c = peek_after_space();
    if (!c)
        return peek_error(kEofValue);
    boost::json::value found;
    if (*c == '[') {
        // An empty container is enough, because `describe_found` names arrays and objects without
        // their contents; the members in the text stay unread.
        found = boost::json::array();
    } else if (*c == '{') {
        found = boost::json::object();
    } else {
        auto v = scalar(*c);
        if (!v)
            return v.error();
        found = std::move(*v);
    }
    return fix(Failure{invalid_type(found, expected), std::nullopt});
}

// Returns with the index just after the value; whatever follows is for the caller to check.
Result<boost::json::value> Reader::value() {
    auto c = peek_after_space();
    if (!c)
        return std::unexpected(peek_error(kEofValue));
    if (*c == '[')
        return array_value();
    if (*c == '{')
        return object_value();
    return scalar(*c);
}

// A container: the nesting check, its opening bracket, its members, its closing bracket.
template <class Members, class Close>
Result<boost::json::value> Reader::enclosed(Members members, Close close) {
    if (auto ok = enter(); !ok)
        return std::unexpected(ok.error());
    eat();
    auto got = members();
    // Runs before the result is looked at, so the nesting budget is restored when a member fails
    // as well.
    leave();
    if (!got)
        return got;
    // The members stop in front of the closing bracket without eating it; `close` consumes it.
    if (auto ok = (this->*close)(); !ok)
        return std::unexpected(ok.error());
    return got;
}

Result<boost::json::value> Reader::array_value() {
    return enclosed(
        [this]() -> Result<boost::json::value> {
            boost::json::array out;
            bool first = true;
            while (true) {
                // One call per element: it deals with the comma and finds the end, while `value`
                // reads the element itself.
                auto more = next_element(first);
                if (!more)
                    return std::unexpected(more.error());
                if (!*more)
                    return boost::json::value(std::move(out));
                auto v = value();
                if (!v)
                    return v;
                out.push_back(std::move(*v));
            }
        },
        &Reader::end_array);
}

Result<boost::json::value> Reader::object_value() {
    return enclosed(
        [this]() -> Result<boost::json::value> {
            boost::json::object out;
            bool first = true;
            while (true) {
                auto key = next_key(first);
                if (!key)
                    return std::unexpected(key.error());
                // An empty optional marks the end of the object, which differs from an empty key
                // `""`.
                if (!*key)
                    return boost::json::value(std::move(out));
                if (auto ok = colon(); !ok)
                    return std::unexpected(ok.error());
                auto v = value();
                if (!v)
                    return v;
                // A repeated key keeps its last value.
                out[**key] = std::move(*v);
            }
        },
        &Reader::end_object);
}

// The caller sets `first` to true before the first member and passes the same variable each time;
// it is cleared here. The result is a key with its quotes consumed, an empty optional with `}`
// still unread, or a failure.
Result<std::optional<std::string>> Reader::next_key(bool& first) {
    auto c = peek_after_space();
    if (!c)
        return std::unexpected(peek_error(kEofObject));
    if (*c == '}')
        return std::optional<std::string>{};
    // A comma counts as a separator only after a member. In `{,` it falls to the next branch and
    // fails below as a key that is no string.
    if (*c == ',' && !first) {
        eat();
        c = peek_after_space();
    } else if (first) {
        first = false;
    } else {
        return std::unexpected(peek_error("expected `,` or `}`"));
    }
    if (!c)
        return std::unexpected(peek_error(kEofValue));
    // Reached only after a comma, since a bracket without one has returned above: `{"a":1,}` ends
    // here.
    if (*c == '}')
        return std::unexpected(peek_error(kTrailingComma));
    if (*c != '"')
        return std::unexpected(peek_error("key must be a string"));
    eat();
    auto key = string_rest();
    if (!key)
        return std::unexpected(key.error());
    return std::optional<std::string>(std::move(*key));
}

std::expected<void, Failure> Reader::colon() {
    auto c = peek_after_space();
    if (!c)
        return std::unexpected(peek_error(kEofObject));
    if (*c != ':')
        return std::unexpected(peek_error("expected `:`"));
    eat();
    return {};
}

// Follows the same protocol as `next_key`, but leaves the element unread. For `[,` it returns
// true, and the `value` call that follows then fails on the comma.
Result<bool> Reader::next_element(bool& first) {
    auto c = peek_after_space();
    if (!c)
        return std::unexpected(peek_error(kEofList));
    if (*c == ']')
        return false;
    if (*c == ',' && !first) {
        eat();
        c = peek_after_space();
    } else if (first) {
        first = false;
    } else {
        return std::unexpected(peek_error("expected `,` or `]`"));
    }
    if (!c)
        return std::unexpected(peek_error(kEofValue));
    if (*c == ']')
        return std::unexpected(peek_error(kTrailingComma));
    return true;
}

// After `next_key` has reported the end, the next byte is the bracket. A caller that stops earlier
// gets an error here, and a comma is then called trailing without a look at what follows it.
std::expected<void, Failure> Reader::end_object() {
    auto c = peek_after_space();
    if (!c)
        return std::unexpected(peek_error(kEofObject));
    if (*c == '}') {
        eat();
        return {};
    }
    if (*c == ',')
        return std::unexpected(peek_error(kTrailingComma));
    return std::unexpected(peek_error(kTrailingCharacters));
}

std::expected<void, Failure> Reader::end_array() {
    auto c = peek_after_space();
    if (!c)
        return std::unexpected(peek_error(kEofList));
    if (*c == ']') {
        eat();
        return {};
    }
    // Looks past the comma to tell two cases apart: `,]` is a trailing comma, while `,3` means
    // that the caller stopped before the last element.
    if (*c == ',') {
        eat();
        if (peek_after_space() == ']')
            return std::unexpected(peek_error(kTrailingComma));
    }
    return std::unexpected(peek_error(kTrailingCharacters));
}

std::expected<void, Failure> Reader::end() {
    if (peek_after_space())
        return std::unexpected(peek_error(kTrailingCharacters));
    return {};
}

Result<boost::json::value> read_document(std::string_view text) {
    Reader reader(text);
    auto v = reader.value();
    if (!v)
        return v;
    // Without this check `1 2` would be read as 1 and the rest silently dropped; trailing
    // whitespace is allowed.
    if (auto ok = reader.end(); !ok)
        return std::unexpected(ok.error());
    return v;
}

}  // namespace kelmora::json
