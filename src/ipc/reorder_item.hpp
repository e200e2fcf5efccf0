#pragma once
// The item of every reorder command: a row id and its new sort order. The commands name it
// differently in their messages ("struct ReorderActionInput with 2 elements"), so one decoder
// serves under each name:
//
//   using ReorderActionInput = ipc::ReorderInput<"ReorderActionInput">;
//
// In the object form a `sort_order` that is a number but no 32-bit integer (a fraction included)
// is a wrong value, not a wrong type.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "ipc/decode.hpp"

namespace kelmora::ipc {

struct ReorderItem {
    std::int64_t id = 0;
    std::int32_t sort_order = 0;
};

// A record name usable as a template argument.
template <std::size_t N>
struct RecordName {
    constexpr RecordName(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT
    constexpr std::string_view view() const { return {chars, N - 1}; }
    char chars[N];
};

template <RecordName Name>
struct ReorderInput : ReorderItem {
    static constexpr std::string_view record_name = Name.view();
};

namespace detail {

inline Decoded<std::int32_t> decode_reorder_sort_order(const boost::json::value& v) {
    if (!v.is_number())
        return std::unexpected(invalid_type(v, "i32"));
    if (v.is_int64()) {
        std::int64_t n = v.get_int64();
        if (n >= std::numeric_limits<std::int32_t>::min() &&
            n <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(n);
    }
    return std::unexpected(invalid_value(describe_found(v), "i32"));
}

inline Decoded<ReorderItem> reorder_item_from_object(const boost::json::object& obj) {
    std::vector<std::string_view> keys;
    keys.reserve(obj.size());
    for (const auto& kv : obj) keys.push_back(kv.key());
    std::sort(keys.begin(), keys.end());
    ReorderItem out;
    bool seen_id = false;
    bool seen_order = false;
    for (std::string_view key : keys) {
        if (key == "id") {
            auto id = Decoder<std::int64_t>::decode(obj.at(key));
            if (!id)
                return std::unexpected(std::move(id.error()));
            out.id = *id;
            seen_id = true;
        } else if (key == "sort_order") {
            auto order = decode_reorder_sort_order(obj.at(key));
            if (!order)
                return std::unexpected(std::move(order.error()));
            out.sort_order = *order;
            seen_order = true;
        }
    }
    if (!seen_id)
        return std::unexpected(missing_field("id"));
    if (!seen_order)
        return std::unexpected(missing_field("sort_order"));
    return out;
}

inline Decoded<ReorderItem> reorder_item_from_array(const boost::json::array& arr,
                                                    std::string_view record) {
    auto too_short = [&] {
        return std::unexpected(invalid_length(arr.size(), array_form_text(record, 2)));
    };
    if (arr.empty())
        return too_short();
    auto id = Decoder<std::int64_t>::decode(arr[0]);
    if (!id)
        return std::unexpected(std::move(id.error()));
    if (arr.size() < 2)
        return too_short();
    auto order = Decoder<std::int32_t>::decode(arr[1]);
    if (!order)
        return std::unexpected(std::move(order.error()));
    if (arr.size() > 2)
        return std::unexpected(invalid_length(arr.size(), "fewer elements in array"));
    return ReorderItem{*id, *order};
}

}  // namespace detail

// Decodes one reorder item; `record` names it in the messages.
inline Decoded<ReorderItem> decode_reorder_item(const boost::json::value& v,
                                                std::string_view record) {
    if (v.is_object())
        return detail::reorder_item_from_object(v.get_object());
    if (v.is_array())
        return detail::reorder_item_from_array(v.get_array(), record);
    return std::unexpected(invalid_type(v, std::string("struct ") + std::string(record)));
}

template <RecordName Name>
struct Decoder<ReorderInput<Name>> {
    static Decoded<ReorderInput<Name>> decode(const boost::json::value& v) {
        auto item = decode_reorder_item(v, Name.view());
        if (!item)
            return std::unexpected(std::move(item.error()));
        ReorderInput<Name> out;
        static_cast<ReorderItem&>(out) = *item;
        return out;
    }
};

}  // namespace kelmora::ipc
