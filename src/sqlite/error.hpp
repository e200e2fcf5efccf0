#pragma once
#include <string>

namespace kelmora::sqlite {

// An error of the SQLite layer. `message` is the text shown to the user: the engine's own message
// for a failed statement, or one of the layer's own texts for reads.
struct Error {
    int code = 0;  // the extended result code, or 0 for the layer's own errors
    std::string message;

    const std::string& text() const { return message; }
};

}  // namespace kelmora::sqlite
