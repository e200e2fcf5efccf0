#pragma once
// Small helpers used everywhere: text concatenation and early return on an error value.
#include <charconv>
#include <concepts>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace kelmora {

namespace detail {
inline void append_one(std::string& out, std::string_view s) {
    out.append(s);
}
inline void append_one(std::string& out, const char* s) {
    out.append(s);
}
inline void append_one(std::string& out, const std::string& s) {
    out.append(s);
}
inline void append_one(std::string& out, char c) {
    out.push_back(c);
}
inline void append_one(std::string& out, const std::filesystem::path& p) {
    out.append(p.string());
}
template <std::integral I>
requires(!std::same_as<I, char> && !std::same_as<I, bool>) void append_one(std::string& out,
                                                                           I value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}
}  // namespace detail

// cat("a", 1, 'b') == "a1b"
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string out;
    (detail::append_one(out, parts), ...);
    return out;
}

namespace detail {
template <class E>
decltype(auto) take_value(E&& e) {
    if constexpr (std::is_void_v<typename std::remove_cvref_t<E>::value_type>)
        return;
    else
        return std::move(*e);
}
}  // namespace detail

}  // namespace kelmora

// Evaluates an expression yielding std::expected; on an error returns it from the enclosing
// function (converted to that function's error type), otherwise yields the value.
#define KELMORA_TRY(...)                                                        \
    ({                                                                          \
        auto&& kelmora_try_result_ = (__VA_ARGS__);                             \
        if (!kelmora_try_result_)                                               \
            return ::std::unexpected(::std::move(kelmora_try_result_.error())); \
        ::kelmora::detail::take_value(kelmora_try_result_);                     \
    })
