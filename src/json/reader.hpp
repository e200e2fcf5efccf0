#pragma once
// A strict JSON reader for the service's answers: every failure names its cause and the place
// where the reader stood ("trailing characters at line 1 column 4"). Lines count from 1, columns
// count bytes from the start of the line. `Reader` exposes its steps so that a record can be
// read straight from the text with the same places and texts (as ai/dump.cpp does).
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

namespace kelmora::json {

struct Position {
    std::size_t line = 1;
    std::size_t column = 0;
};

// A failure; a record's own rule ("missing field `title`") gets its place when it reaches the
// reader again (Reader::fix).
struct Failure {
    std::string description;
    std::optional<Position> at;
    // "description at line L column C"
    std::string text() const;
};

template <class T>
using Result = std::expected<T, Failure>;

// Texts of the reader's own failures.
inline constexpr std::string_view kEofList = "EOF while parsing a list";
inline constexpr std::string_view kEofObject = "EOF while parsing an object";
inline constexpr std::string_view kEofString = "EOF while parsing a string";
inline constexpr std::string_view kEofValue = "EOF while parsing a value";
inline constexpr std::string_view kTrailingCharacters = "trailing characters";
inline constexpr std::string_view kTrailingComma = "trailing comma";

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Skips white space (space, tab, line feed, carriage return); the next byte, if any.
    std::optional<char> peek_after_space();
    std::optional<char> peek() const;
    void eat() { ++index_; }

    Position position() const;       // of the last byte consumed
    Position peek_position() const;  // of the next byte
    Failure error(std::string_view description) const {
        return {std::string(description), position()};
    }
    Failure peek_error(std::string_view description) const {
        return {std::string(description), peek_position()};
    }
    // Gives a failure without a place the reader's present one.
    Failure fix(Failure f) const;

    // Nesting: false (and the failure) when a container would go deeper than 128 levels.
    std::expected<void, Failure> enter();
    void leave() { ++remaining_depth_; }

    // Any value, at the next byte after white space.
    Result<boost::json::value> value();
    // A string whose opening quote has been consumed.
    Result<std::string> string_rest();
    // "invalid type: <what comes next>, expected <expected>", consuming a scalar.
    Failure peek_invalid_type(std::string_view expected);
    // The rest of a literal whose first byte has been consumed ("ull" of null).
    std::expected<void, Failure> ident(std::string_view rest);

    // Steps through an object whose '{' has been consumed: the next key, or nullopt at '}'
    // (not consumed). `first` is true before the first key.
    Result<std::optional<std::string>> next_key(bool& first);
    std::expected<void, Failure> colon();
    // Steps through an array whose '[' has been consumed: true when an element follows (the
    // reader stands before it), false at ']' (not consumed).
    Result<bool> next_element(bool& first);
    // Consumes the closing bracket, or fails with what stands there instead.
    std::expected<void, Failure> end_object();
    std::expected<void, Failure> end_array();
    // Only white space may follow the document.
    std::expected<void, Failure> end();

  private:
    Result<boost::json::value> number();
    Result<boost::json::value> scalar(char c);
    Result<boost::json::value> array_value();
    Result<boost::json::value> object_value();
    template <class Members, class Close>
    Result<boost::json::value> enclosed(Members members, Close close);

    std::string_view text_;
    std::size_t index_ = 0;
    int remaining_depth_ = 128;
};

// Reads one whole JSON document.
Result<boost::json::value> read_document(std::string_view text);

}  // namespace kelmora::json
