#pragma once
// The page's view of the command surface: each argument's TypeScript type, written from the C++
// types the table decodes, and the TypeScript records of the arguments. tools/ipc_surface writes
// ui/src/ipc/commands.ts from it; a test checks that the checked-in file is current.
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

#include "record.hpp"

namespace kelmora::ipc {

// The TypeScript text of the records met so far, by name.
struct Surface {
    std::map<std::string, std::string, std::less<>> records;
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

// `name?: T | null` for one that may be absent, else `name: T`.
template <class T>
std::string ts_member(Surface& surface, std::string_view name) {
    if constexpr (may_be_absent<T>)
        return std::string(name) + "?: " + ts_type<typename optional_inner<T>::type>(surface) +
               " | null";
    else
        return std::string(name) + ": " + ts_type<T>(surface);
}

}  // namespace detail

template <class T>
std::string ts_type(Surface& surface) {
    if constexpr (std::is_same_v<T, std::string>) {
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
    } else if constexpr (Enumeration<T>) {
        std::string out;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<T>>([&](auto e) {
            out += out.empty() ? "" : " | ";
            out += std::string("\"") + e.name + "\"";
        });
        return out;
    } else {
        static_assert(Record<T>, "no TypeScript form for this argument type");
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
