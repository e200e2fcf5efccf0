#pragma once
// Long lists written as JSON straight from the statement: each row goes from the engine's
// buffers into the one answer buffer, without a record, a vector of records or a string per
// column in between. The JSON is the same as the record's own (json/writer.hpp) would be.
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/enum_to_string.hpp>
#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include "error.hpp"
#include "json/writer.hpp"
#include "record.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db {

namespace detail {

template <class F>
struct OptionalInner {
    using type = F;
};
template <class F>
struct OptionalInner<std::optional<F>> {
    using type = F;
};

// Writes column i as a value of field type F, read as sqlite::FromColumn reads it. An
// enumeration text that names no enumerator gives `fallback`, or null without one.
template <class F>
void write_column(const sqlite::Row& row, int i, const F* fallback, std::string& out) {
    using Inner = typename OptionalInner<F>::type;
    if constexpr (std::is_same_v<F, std::string>) {
        json::write_json_string(out, *row.get<std::string_view>(i));
    } else if constexpr (Enumeration<Inner>) {
        auto text = row.get<std::optional<std::string_view>>(i);
        auto value = *text ? enum_from_text<Inner>(**text) : std::nullopt;
        if constexpr (std::is_same_v<F, Inner>) {
            if (!value)
                value = *fallback;
        }
        if (!value)
            out += "null";
        else
            json::write_json_string(out, boost::describe::enum_to_string(*value, ""));
    } else if constexpr (is_optional<F>::value && std::is_same_v<Inner, std::string>) {
        auto text = *row.get<std::optional<std::string_view>>(i);
        if (!text)
            out += "null";
        else
            json::write_json_string(out, *text);
    } else {
        json::write_json(out, *row.get<F>(i));
    }
}

}  // namespace detail

// Writes the row as the JSON object of record T, column i holding field i, each read leniently
// as sqlite::read_record reads it; an enumeration text that names no enumerator gives the
// field's default, none for an optional.
template <Record T>
sqlite::Result<void> write_row_json(const sqlite::Row& row, std::string& out) {
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    static const T defaults{};
    out += '{';
    int index = 0;
    boost::mp11::mp_for_each<Members>([&](auto member) {
        using Field = std::remove_cvref_t<decltype(defaults.*member.pointer)>;
        int i = index++;
        if (i > 0)
            out += ',';
        out += '"';
        out += member.name;  // field names are identifiers: nothing to escape
        out += "\":";
        detail::write_column<Field>(row, i, &(defaults.*member.pointer), out);
    });
    out += '}';
    return {};
}

// Runs the query and writes its rows as a JSON array of T (see write_row_json) into one buffer;
// a failing step fails the whole list.
template <Record T, class... P>
Result<json::JsonArray<T>> query_json(sqlite::Connection& c, std::string_view sql,
                                      const P&... params) {
    // The size of the last list of this type is a fair guess of this one's.
    static thread_local std::size_t last_size = 0;
    auto st = KELMORA_TRY(sqlite::prepare_bound(c, sql, params...));
    json::JsonArray<T> json{{json::take_answer_buffer(last_size + json::kEnvelopeRoom)}};
    std::string& out = json.text;
    out += '[';
    bool first = true;
    KELMORA_TRY(sqlite::each_row(st, [&](const sqlite::Row& row) -> sqlite::Result<bool> {
        if (!first)
            out += ',';
        first = false;
        KELMORA_TRY(write_row_json<T>(row, out));
        return true;
    }));
    out += ']';
    last_size = out.size();
    return json;
}

}  // namespace kelmora::db
