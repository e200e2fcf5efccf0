#pragma once
// The page's view of the command surface: the TypeScript type of each argument the table decodes
// and of each result it answers, written from the C++ types, with the TypeScript records they
// name. tools/ipc_surface writes the generated files of ui/src/ipc/ from it; tests check that
// the checked-in files are current.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "json/writer.hpp"
#include "record.hpp"

namespace kelmora::ipc {

// The TypeScript text of the records met so far, by name. An argument record may leave out an
// optional field; a result record always has every field (json/writer.hpp writes an absent one as
// null), so `results` writes `name: T | null` instead of `name?: T | null`.
// A named enumeration (KELMORA_ENUM) is written by its name, and its texts kept in
// `enumerations` for the page's list of them.
struct Surface {
    bool results = false;
    std::map<std::string, std::string, std::less<>> records;
    std::map<std::string, std::vector<std::string>, std::less<>> enumerations = {};
};

// The TypeScript form of a type the JSON writer writes by a JsonWriter of its own: specialise
// beside the JsonWriter with `static std::string text(Surface&)`.
template <class T>
struct TsForm;

template <class T>
concept HasTsForm = requires(Surface& s) {
    { TsForm<T>::text(s) } -> std::convertible_to<std::string>;
};

// Bytes the page sends (an image's) go as a Uint8Array, which the page's transport writes as the
// list of numbers the decoder reads, straight from its bytes.
template <>
struct TsForm<std::vector<std::uint8_t>> {
    static std::string text(Surface& s) { return s.results ? "number[]" : "Uint8Array"; }
};

// One argument the page sends: its key and its TypeScript member ("id: number").
struct PageArg {
    std::string key;
    std::string member;
};

template <class T>
std::string ts_type(Surface& surface);

namespace detail {

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {
    using element = T;
};

template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {
    using element = T;
    static constexpr std::size_t size = N;
};

template <class T>
struct is_string_map : std::false_type {};
template <class T>
struct is_string_map<std::map<std::string, T>> : std::true_type {
    using mapped = T;
};

template <class T>
struct json_array : std::false_type {};
template <class T>
struct json_array<json::JsonArray<T>> : std::true_type {
    using element = T;
};

template <class T>
struct optional_inner {
    using type = T;
};
template <class T>
struct optional_inner<std::optional<T>> : optional_inner<T> {};
template <class T>
struct optional_inner<KeyedPatch<T>> : optional_inner<Patch<T>> {};

// A field or argument the page may leave out (or send as null).
template <class T>
constexpr bool may_be_absent = kelmora::is_optional<T>::value;

// `name?: T | null` for one that may be absent, else `name: T` (`name: T | null` in a result).
template <class T>
std::string ts_member(Surface& surface, std::string_view name) {
    if constexpr (may_be_absent<T>)
        return std::string(name) + (surface.results ? ": " : "?: ") +
               ts_type<typename optional_inner<T>::type>(surface) + " | null";
    else
        return std::string(name) + ": " + ts_type<T>(surface);
}

}  // namespace detail

template <class T>
std::string ts_type(Surface& surface) {
    if constexpr (HasTsForm<T>) {
        return TsForm<T>::text(surface);
    } else if constexpr (std::is_void_v<T> || std::is_same_v<T, Unit>) {
        return "null";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, SortOrder>) {
        return "number";
    } else if constexpr (std::is_same_v<T, boost::json::value>) {
        return "unknown";
    } else if constexpr (kelmora::is_optional<T>::value) {
        return ts_type<typename detail::optional_inner<T>::type>(surface) + " | null";
    } else if constexpr (detail::is_vector<T>::value) {
        std::string element = ts_type<typename detail::is_vector<T>::element>(surface);
        return element.find(' ') == std::string::npos ? element + "[]" : "(" + element + ")[]";
    } else if constexpr (detail::is_array<T>::value) {
        std::string element = ts_type<typename detail::is_array<T>::element>(surface), out;
        for (std::size_t i = 0; i < detail::is_array<T>::size; ++i)
            out += (i ? ", " : "[") + element;
        return out + "]";
    } else if constexpr (detail::json_array<T>::value) {
        return ts_type<std::vector<typename detail::json_array<T>::element>>(surface);
    } else if constexpr (detail::is_string_map<T>::value) {
        return "Record<string, " + ts_type<typename detail::is_string_map<T>::mapped>(surface) +
               ">";
    } else if constexpr (Enumeration<T>) {
        std::vector<std::string> texts;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>(
            [&](auto e) { texts.emplace_back(e.name); });
        if constexpr (NamedEnumeration<T>) {
            std::string name(enum_name<T>());
            surface.enumerations.emplace(name, std::move(texts));
            return name;
        } else {
            std::string out;
            for (const auto& text : texts) out += (out.empty() ? "\"" : " | \"") + text + "\"";
            return out;
        }
    } else {
        static_assert(Record<T>, "no TypeScript form for this type");
        std::string name(record_name<T>());
        if (!surface.records.contains(name)) {
            surface.records.emplace(name, std::string());  // a record that holds itself
            std::string body = "export interface " + name + " {\n";
            using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
            boost::mp11::mp_for_each<Members>([&](auto member) {
                using Field = std::remove_cvref_t<decltype(std::declval<T&>().*member.pointer)>;
                body += "  " + detail::ts_member<Field>(surface, member.name) + ";\n";
            });
            surface.records[name] = body + "}\n";
        }
        return name;
    }
}

}  // namespace kelmora::ipc
