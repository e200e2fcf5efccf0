#pragma once
// Declaring a record once: its fields in order give the JSON writer, the argument decoder and
// (where the columns line up) the row reader.
//
//   struct Person { std::int64_t id; std::string name; std::optional<std::string> email; };
//   KELMORA_RECORD(Person, id, name, email)
//
// Enumerations are declared with KELMORA_ENUM (BOOST_DESCRIBE_ENUM and a name); their
// enumerator names are their texts, and the page gets each as a type and a list of its texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/mp11/algorithm.hpp>

#define KELMORA_RECORD(Type, ...)                                                         \
    BOOST_DESCRIBE_STRUCT(Type, (), (__VA_ARGS__))                                        \
    [[maybe_unused]] inline constexpr std::string_view kelmora_record_name(const Type*) { \
        return #Type;                                                                     \
    }

#define KELMORA_ENUM(Type, ...)                                                         \
    BOOST_DESCRIBE_ENUM(Type, __VA_ARGS__)                                              \
    [[maybe_unused]] inline constexpr std::string_view kelmora_enum_name(const Type*) { \
        return #Type;                                                                   \
    }

namespace kelmora {

template <class T>
concept Record = requires(const T* p) {
    { kelmora_record_name(p) } -> std::convertible_to<std::string_view>;
};

template <class T>
concept Enumeration = std::is_enum_v<T> && boost::describe::has_describe_enumerators<T>::value;

// An enumeration declared with KELMORA_ENUM, which the page knows by name.
template <class T>
concept NamedEnumeration = Enumeration<T> && requires(const T* p) {
    { kelmora_enum_name(p) } -> std::convertible_to<std::string_view>;
};

template <NamedEnumeration T>
constexpr std::string_view enum_name() {
    return kelmora_enum_name(static_cast<const T*>(nullptr));
}

// An enumeration that stands where the page once sent a text checked by hand keeps that text's
// answers: it is read as a string, and a text it does not know answers the whole call with
// `kelmora_enum_refusal(const E*, text)`, declared beside it.
template <class T>
concept RefusingEnumeration = Enumeration<T> && requires(const T* p, std::string_view text) {
    { kelmora_enum_refusal(p, text) } -> std::convertible_to<std::string>;
};

template <Record T>
constexpr std::string_view record_name() {
    return kelmora_record_name(static_cast<const T*>(nullptr));
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// The enumerator whose text is `text`, exactly.
template <Enumeration E>
std::optional<E> enum_from_text(std::string_view text) {
    std::optional<E> out;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto e) {
        if (!out && text == e.name)
            out = e.value;
    });
    return out;
}

// A field that tells three states apart: absent (keep), null (clear), a value (set).
template <class T>
using Patch = std::optional<std::optional<T>>;

// A Patch that only the object form can clear: the array form gives every field, so there a
// null means "not given", as it does for any optional field.
template <class T>
struct KeyedPatch : Patch<T> {
    KeyedPatch() = default;
    KeyedPatch(Patch<T> patch) : Patch<T>(std::move(patch)) {}
};
template <class T>
struct is_optional<KeyedPatch<T>> : std::true_type {};

// The JSON null answer of a command without a result.
struct Unit {};

// A row's place in a list the user orders by hand: a 32-bit integer of its own type, so that
// the argument decoder can answer a fraction in an object as a wrong value, not a wrong type.
struct SortOrder {
    std::int32_t value = 0;
};

}  // namespace kelmora
