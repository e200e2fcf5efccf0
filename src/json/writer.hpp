#pragma once
// Compact JSON text for command answers and event payloads: records as objects with their fields
// in declared order, absent optionals as null, enumerations as their texts.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/describe/enum_to_string.hpp>
#include <boost/describe/members.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "record.hpp"

namespace kelmora::json {

void write_json_string(std::string& out, std::string_view text);
void write_json_double(std::string& out, double value);
// The shortest text that reads back as the same 32-bit value (0.3f as "0.3").
void write_json_float(std::string& out, float value);
void write_json_int(std::string& out, std::int64_t value);
void write_json_uint(std::string& out, std::uint64_t value);
void write_json_value(std::string& out, const boost::json::value& value);

template <class T>
void write_json(std::string& out, const T& value);

// JSON text already written, such as a long list written straight from its rows: answered and
// embedded as it is.
struct Json {
    std::string text;
};

// Such JSON text holding an array of T's objects, as the writer would write a std::vector<T>: the
// page's types read its element type from the name.
template <class T>
struct JsonArray : Json {};

// The buffer for a long answer: the one a transport gave back last, when there is one (its
// memory is already in use, so filling it again costs no fresh pages), else a new one. Either
// way it is empty with room for `capacity` bytes.
std::string take_answer_buffer(std::size_t capacity);
// Gives the buffer of an answer that has been sent back for the next long answer. Short
// buffers are simply freed.
void recycle_answer_buffer(std::string buffer);

template <class T>
struct JsonWriter;  // specialise for types of your own

namespace detail {
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T, std::size_t N>
struct is_vector<std::array<T, N>> : std::true_type {};
template <class T>
struct is_string_map : std::false_type {};
template <class T>
struct is_string_map<std::map<std::string, T>> : std::true_type {};
}  // namespace detail

template <class T>
void write_json(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        write_json_int(out, value);
    } else if constexpr (std::is_integral_v<T>) {
        write_json_uint(out, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        write_json_double(out, value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        write_json_string(out, value);
    } else if constexpr (std::is_same_v<T, Unit> || std::is_same_v<T, std::monostate> ||
                         std::is_same_v<T, std::nullopt_t>) {
        out += "null";
    } else if constexpr (std::is_same_v<T, boost::json::value>) {
        write_json_value(out, value);
    } else if constexpr (std::is_base_of_v<Json, T>) {
        out += value.text;
    } else if constexpr (Enumeration<T>) {
        write_json_string(out, boost::describe::enum_to_string(value, ""));
    } else if constexpr (kelmora::is_optional<T>::value) {
        if (value)
            write_json(out, *value);
        else
            out += "null";
    } else if constexpr (detail::is_vector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            write_json(out, item);
        }
        out += ']';
    } else if constexpr (detail::is_string_map<T>::value) {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : value) {
            if (!first)
                out += ',';
            first = false;
            write_json_string(out, k);
            out += ':';
            write_json(out, v);
        }
        out += '}';
    } else if constexpr (Record<T>) {
        out += '{';
        bool first = true;
        boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(
            [&](auto member) {
                if (!first)
                    out += ',';
                first = false;
                write_json_string(out, member.name);
                out += ':';
                write_json(out, value.*member.pointer);
            });
        out += '}';
    } else {
        JsonWriter<T>::write(out, value);
    }
}

// Spare room in an answer's buffer, so that a transport can wrap the answer in its envelope in
// place instead of copying it.
inline constexpr std::size_t kEnvelopeRoom = 32;

template <class T>
std::string to_json(const T& value) {
    // The last answer of the same type on this thread is a fair guess of this one's size: one
    // allocation instead of a series of doublings for long lists.
    static thread_local std::size_t last_size = 0;
    std::string out = take_answer_buffer(last_size + kEnvelopeRoom);
    write_json(out, value);
    last_size = out.size();
    return out;
}
inline std::string to_json(Json&& value) {
    return std::move(value.text);
}
template <class T>
std::string to_json(JsonArray<T>&& value) {
    return std::move(value.text);
}

}  // namespace kelmora::json
