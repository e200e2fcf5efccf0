/*
 * Turns a parsed JSON value into a typed C++ value, with the Decoder specialisation chosen at
 * compile time from the target type. Optionals, vectors and records call the Decoder of their
 * inner types, so one decode call walks the whole value and gives back either the finished object
 * or the first error text met. Records take their field names and order from Boost.Describe. Their
 * array form goes through decode_element, which lets a field type apply other rules there than in
 * an object.
 */
#pragma once
// Decoding argument values from JSON with exact error texts ("invalid type: null, expected a
// string", "missing field `title`", ...). Records come in object or array form; enumerations as
// their text or as a one-key map whose value is null.
#include <algorithm>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/enum_from_string.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "json/describe.hpp"
#include "record.hpp"

namespace kelmora::ipc {

using DecodeResult = std::expected<void, std::string>;
template <class T>
using Decoded = std::expected<T, std::string>;

using json::describe_found;
using json::invalid_type;
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view field);
std::string unknown_variant(std::string_view variant,
                            const std::vector<std::string_view>& accepted);
// "struct Name with N elements" ("with 1 element" for one field)
std::string array_form_text(std::string_view record, std::size_t fields);
// A refusal that answers the call as it stands, not inside "invalid args `key` ...".
std::string whole_answer(std::string_view text);
// The answer of `whole_answer`'s text, or nullopt for any other decoding error.
std::optional<std::string_view> as_whole_answer(std::string_view error);

// Left undefined on purpose of dispatch: a target type that matches no specialisation fails to
// compile instead of failing at run time.
template <class T>
struct Decoder;

template <class T>
Decoded<T> decode(const boost::json::value& v) {
    return Decoder<T>::decode(v);
}

namespace detail {
// Matches exact types only. For another integral type no branch returns, so the constexpr name in
// the integer Decoder cannot be evaluated and the build stops.
template <class T>
constexpr std::string_view int_name() {
    if constexpr (std::is_same_v<T, std::int8_t>)
        return "i8";
    if constexpr (std::is_same_v<T, std::int16_t>)
        return "i16";
    if constexpr (std::is_same_v<T, std::int32_t>)
        return "i32";
    if constexpr (std::is_same_v<T, std::int64_t>)
        return "i64";
    if constexpr (std::is_same_v<T, std::uint8_t>)
        return "u8";
    if constexpr (std::is_same_v<T, std::uint16_t>)
        return "u16";
    if constexpr (std::is_same_v<T, std::uint32_t>)
        return "u32";
    if constexpr (std::is_same_v<T, std::uint64_t>)
        return "u64";
}

}  // namespace detail

template <>
struct Decoder<std::string> {
    static Decoded<std::string> decode(const boost::json::value& v) {
        if (!v.is_string())
            return std::unexpected(invalid_type(v, "a string"));
        return std::string(v.get_string());
    }
};

template <>
struct Decoder<bool> {
    static Decoded<bool> decode(const boost::json::value& v) {
        if (!v.is_bool())
            return std::unexpected(invalid_type(v, "a boolean"));
        return v.get_bool();
    }
};

template <>
struct Decoder<double> {
    // Whole numbers are held as integers by the JSON value, so 3 must be accepted here as well as
    // 3.0. Integers beyond 2^53 may be rounded by the conversion.
    static Decoded<double> decode(const boost::json::value& v) {
        if (v.is_double())
            return v.get_double();
        if (v.is_int64())
            return static_cast<double>(v.get_int64());
        if (v.is_uint64())
            return static_cast<double>(v.get_uint64());
        return std::unexpected(invalid_type(v, "f64"));
    }
};

// bool is excluded because it counts as integral in C++ and would otherwise match here as well as
// its own specialisation.
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Decoder<I> {
    static Decoded<I> decode(const boost::json::value& v) {
        constexpr auto name = detail::int_name<I>();
        if (v.is_int64()) {
            std::int64_t n = v.get_int64();
            // For unsigned targets the sign is tested before the cast, since -1 cast to uint64
            // would become a huge number. With u8, 255 passes, while 256 and -1 are refused as
            // invalid values.
            bool fits =
                std::is_signed_v<I>
                    ? (n >= std::numeric_limits<I>::min() && n <= std::numeric_limits<I>::max())
                    : (n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<I>::max());
            if (!fits)
                return std::unexpected(invalid_value(describe_found(v), name));
            return static_cast<I>(n);
        }
        // Boost.JSON's parser uses this kind for integers above the int64 maximum.
        // 9223372036854775808 therefore fits u64, but is an invalid value for i64 and the narrower
        // types.
        if (v.is_uint64()) {
            std::uint64_t n = v.get_uint64();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                return std::unexpected(invalid_value(describe_found(v), name));
            return static_cast<I>(n);
        }
        // Doubles end here too, so 1.0 is an invalid type for an integer even though it has no
        // fraction.
        return std::unexpected(invalid_type(v, name));
    }
};

template <>
struct Decoder<boost::json::value> {
    static Decoded<boost::json::value> decode(const boost::json::value& v) { return v; }
};

template <class T>
struct Decoder<std::optional<T>> {
    static Decoded<std::optional<T>> decode(const boost::json::value& v) {
        // Null becomes the empty optional before the inner Decoder runs, so the inner type never
        // sees a null from here.
        if (v.is_null())
            return std::optional<T>{};
        auto inner = Decoder<T>::decode(v);
        if (!inner)
            return std::unexpected(std::move(inner.error()));
        return std::optional<T>(std::move(*inner));
    }
};

// A present null is "clear", told apart from an absent field (the outer optional stays empty).
template <class T>
struct Decoder<std::optional<std::optional<T>>> {
    static Decoded<Patch<T>> decode(const boost::json::value& v) {
        // The inner empty optional is passed explicitly so that the outer one is filled. The plain
        // optional Decoder would return an empty outer one, which means the field was absent.
        if (v.is_null())
            return Patch<T>(std::optional<T>{});
        auto inner = Decoder<T>::decode(v);
        if (!inner)
            return std::unexpected(std::move(inner.error()));
        return Patch<T>(std::optional<T>(std::move(*inner)));
    }
};

// As an array element a null keeps the field; an object's null clears it.
template <class T>
struct Decoder<KeyedPatch<T>> {
    static Decoded<KeyedPatch<T>> decode(const boost::json::value& v) {
        auto patch = Decoder<Patch<T>>::decode(v);
        if (!patch)
            return std::unexpected(std::move(patch.error()));
        return KeyedPatch<T>(std::move(*patch));
    }
    // Array form has no way to leave out a field in the middle, so null takes that role and gives
    // a default KeyedPatch. Other values go through decode, whose null case is thus not reached
    // from here.
    static Decoded<KeyedPatch<T>> decode_element(const boost::json::value& v) {
        if (v.is_null())
            return KeyedPatch<T>{};
        return decode(v);
    }
};

template <class T>
struct Decoder<std::vector<T>> {
    static Decoded<std::vector<T>> decode(const boost::json::value& v) {
        if (!v.is_array())
            return std::unexpected(invalid_type(v, "a sequence"));
        std::vector<T> out;
        out.reserve(v.get_array().size());
        // Stops at the first bad element and returns its error unchanged, without the index.
        // Elements are read with decode, not decode_element, so the special array rules apply to
        // record fields only.
        for (const auto& item : v.get_array()) {
            auto d = Decoder<T>::decode(item);
            if (!d)
                return std::unexpected(std::move(d.error()));
            out.push_back(std::move(*d));
        }
        return out;
    }
};

// Lists the described enumerator names in their described order, which is the order shown in the
// unknown variant text.
template <Enumeration E>
std::vector<std::string_view> enum_texts() {
    std::vector<std::string_view> out;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>(
        [&](auto e) { out.push_back(e.name); });
    return out;
}

// Accepts text only; the one-key map form is an invalid type here. The constraint on the other
// enumeration Decoder keeps the two from both matching.
template <RefusingEnumeration E>
struct Decoder<E> {
    static Decoded<E> decode(const boost::json::value& v) {
        auto text = Decoder<std::string>::decode(v);
        if (!text)
            return std::unexpected(std::move(text.error()));
        if (auto found = enum_from_text<E>(*text))
            return *found;
        // The null pointer carries only the type E, to pick the right kelmora_enum_refusal
        // overload, so an overload must not dereference it. The mark from whole_answer survives
        // the enclosing decoders because they pass errors up unchanged.
        return std::unexpected(
            whole_answer(kelmora_enum_refusal(static_cast<const E*>(nullptr), *text)));
    }
};

template <Enumeration E>
requires(!RefusingEnumeration<E>) struct Decoder<E> {
    static Decoded<E> decode(const boost::json::value& v) {
        std::string_view text;
        if (v.is_string()) {
            // text only views the characters held by v, which stays alive for the whole call.
            text = v.get_string();
        } else if (v.is_object()) {
            const auto& obj = v.get_object();
            if (obj.size() != 1)
                return std::unexpected(invalid_value("map", "map with a single key"));
            text = obj.begin()->key();
            // The key is checked before its value, so a map with an unknown key and a non-null
            // value reports the unknown variant, not the wrong value.
            auto found = enum_from_text<E>(text);
            if (!found)
                return std::unexpected(unknown_variant(text, enum_texts<E>()));
            if (!obj.begin()->value().is_null())
                return std::unexpected(invalid_type(obj.begin()->value(), "unit variant"));
            return *found;
        } else {
            return std::unexpected(invalid_type(v, "string or map"));
        }
        auto found = enum_from_text<E>(text);
        if (!found)
            return std::unexpected(unknown_variant(text, enum_texts<E>()));
        return *found;
    }
};

// In the object form a number that is no 32-bit integer (a fraction included) is a wrong value;
// as an array element the plain integer rules hold.
template <>
struct Decoder<SortOrder> {
    static Decoded<SortOrder> decode(const boost::json::value& v) {
        // Any number gets past this test, so 1.5 and 3000000000 both end in the invalid value text
        // below. Through decode_element, 1.5 is an invalid type instead, because the int32 Decoder
        // refuses doubles that way.
        if (!v.is_number())
            return std::unexpected(invalid_type(v, "i32"));
        if (v.is_int64()) {
            std::int64_t n = v.get_int64();
            if (n >= std::numeric_limits<std::int32_t>::min() &&
                n <= std::numeric_limits<std::int32_t>::max())
                return SortOrder{static_cast<std::int32_t>(n)};
        }
        return std::unexpected(invalid_value(describe_found(v), "i32"));
    }
    static Decoded<SortOrder> decode_element(const boost::json::value& v) {
        auto n = Decoder<std::int32_t>::decode(v);
        if (!n)
            return std::unexpected(std::move(n.error()));
        return SortOrder{*n};
    }
};

// A field decoder may read an array element by other rules than an object value.
template <class Field>
Decoded<Field> decode_element(const boost::json::value& v) {
    // Detects at compile time whether the field's Decoder offers decode_element. KeyedPatch and
    // SortOrder do in this header; a Decoder without it falls back to decode.
    if constexpr (requires { Decoder<Field>::decode_element(v); })
        return Decoder<Field>::decode_element(v);
    else
        return Decoder<Field>::decode(v);
}

// Members holds the public described members in order, and that order fixes the positions of the
// array form. Reordering a record's described fields changes which array element each one reads.
template <Record T>
struct Decoder<T> {
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    static constexpr std::size_t field_count = boost::mp11::mp_size<Members>::value;

    static Decoded<T> decode(const boost::json::value& v) {
        if (v.is_object())
            return from_object(v.get_object());
        if (v.is_array())
            return from_array(v.get_array());
        return std::unexpected(
            invalid_type(v, std::string("struct ") + std::string(record_name<T>())));
    }

  private:
    template <class Field>
    static constexpr bool optional_field = kelmora::is_optional<Field>::value;

    // Visits present keys first and checks for missing fields afterwards, so a bad value is
    // reported ahead of a missing field. Keys that match no member are ignored.
    static Decoded<T> from_object(const boost::json::object& obj) {
        T out{};
        std::vector<std::string_view> keys;
        keys.reserve(obj.size());
        for (const auto& kv : obj) keys.push_back(kv.key());
        // Sorting makes the reported error independent of the key order in the input: if both "b"
        // and "a" hold bad values, the error for "a" is returned.
        std::sort(keys.begin(), keys.end());
        // The extra slot keeps the array size above zero for a record without members.
        bool seen[field_count + 1] = {};
        std::optional<std::string> failure;
        for (std::string_view key : keys) {
            std::size_t index = 0;
            boost::mp11::mp_for_each<Members>([&](auto member) {
                std::size_t my = index++;
                // mp_for_each cannot be left early, so once a failure is set the remaining members
                // are skipped by this test.
                if (failure || seen[my] || key != member.name)
                    return;
                using Field = std::remove_cvref_t<decltype(out.*member.pointer)>;
                auto d = Decoder<Field>::decode(obj.at(key));
                if (!d)
                    failure = std::move(d.error());
                else
                    out.*member.pointer = std::move(*d);
                seen[my] = true;
            });
            if (failure)
                return std::unexpected(std::move(*failure));
        }
        std::size_t index = 0;
        boost::mp11::mp_for_each<Members>([&](auto member) {
            std::size_t my = index++;
            using Field = std::remove_cvref_t<decltype(out.*member.pointer)>;
            // The first missing member in described order is named. An absent optional field is no
            // error and keeps the value T{} gave it.
            if (!failure && !seen[my] && !optional_field<Field>)
                failure = missing_field(member.name);
        });
        if (failure)
            return std::unexpected(std::move(*failure));
        return out;
    }

    // Matches elements to members by position. Unlike the object form, optional fields must be
    // present too, if only as null.
    static Decoded<T> from_array(const boost::json::array& arr) {
        T out{};
        std::optional<std::string> failure;
        std::size_t index = 0;
        boost::mp11::mp_for_each<Members>([&](auto member) {
            std::size_t my = index++;
            if (failure)
                return;
            // Reached only after the elements that do exist have decoded, so a bad element is
            // reported before a short array. Two good elements for three fields give "invalid
            // length 2, expected struct ... with 3 elements".
            if (my >= arr.size()) {
                failure =
                    invalid_length(arr.size(), array_form_text(record_name<T>(), field_count));
                return;
            }
            using Field = std::remove_cvref_t<decltype(out.*member.pointer)>;
            auto d = decode_element<Field>(arr[my]);
            if (!d)
                failure = std::move(d.error());
            else
                out.*member.pointer = std::move(*d);
        });
        if (failure)
            return std::unexpected(std::move(*failure));
        // Surplus elements are refused last, after every member has been decoded without error.
        if (arr.size() > field_count)
            return std::unexpected(invalid_length(arr.size(), "fewer elements in array"));
        return out;
    }
};

}  // namespace kelmora::ipc
