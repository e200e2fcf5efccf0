/*
 * Builds the error texts the decoders return, and marks those refusals that must reach the caller
 * unwrapped. The mark is one leading control character, which whole_answer adds and
 * as_whole_answer looks for and strips.
 */
#include "ipc/decode.hpp"

#include "util.hpp"

namespace kelmora::ipc {

std::string invalid_value(std::string_view found, std::string_view expected) {
    return cat("invalid value: ", found, ", expected ", expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return cat("invalid length ", length, ", expected ", expected);
}

std::string missing_field(std::string_view field) {
    return cat("missing field `", field, "`");
}

// The wording depends on how many names are accepted: one stands alone, two are joined by "or",
// and three such as a, b, c become "one of" with a comma list.
std::string unknown_variant(std::string_view variant,
                            const std::vector<std::string_view>& accepted) {
    std::string expected;
    if (accepted.size() == 1) {
        expected = cat("`", accepted[0], "`");
    } else if (accepted.size() == 2) {
        expected = cat("`", accepted[0], "` or `", accepted[1], "`");
    } else {
        expected = "one of ";
        for (std::size_t i = 0; i < accepted.size(); ++i) {
            if (i)
                expected += ", ";
            expected += cat("`", accepted[i], "`");
        }
    }
    return cat("unknown variant `", variant, "`, expected ", expected);
}

namespace {
// Marks a refusal that is the call's whole answer; no decoding error begins with it otherwise.
constexpr char kWholeAnswer = '\x1e';
}  // namespace

std::string whole_answer(std::string_view text) {
    return cat(std::string(1, kWholeAnswer), text);
}

// The returned view points into the buffer behind error, one character in, so that buffer must
// outlive it. The empty test comes first because front() needs a character.
std::optional<std::string_view> as_whole_answer(std::string_view error) {
    if (error.empty() || error.front() != kWholeAnswer)
        return std::nullopt;
    return error.substr(1);
}

std::string array_form_text(std::string_view record, std::size_t fields) {
    return cat("struct ", record, " with ", fields, fields == 1 ? " element" : " elements");
}

}  // namespace kelmora::ipc
