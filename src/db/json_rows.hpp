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

template <class F>
constexpr bool is_enum_field = Enumeration<typename OptionalInner<F>::type>;

// Writes column i as a value of type F (not an optional). An enumeration text that names no
// enumerator gives `fallback`, or null without one.
template <class F>
sqlite::Result<void> write_column(const sqlite::Row& row, int i, const F* fallback,
                                  std::string& out) {
    if constexpr (std::is_same_v<F, std::string>) {
        auto text = KELMORA_TRY(row.get<std::string_view>(i));
        json::write_json_string(out, text);
    } else if constexpr (Enumeration<F>) {
        auto text = KELMORA_TRY(row.get<std::string_view>(i));
        auto value = enum_from_text<F>(text);
        if (!value && !fallback)
            out += "null";
        else
            json::write_json_string(
                out, boost::describe::enum_to_string(value ? *value : *fallback, ""));
    } else {
        json::write_json(out, KELMORA_TRY(row.get<F>(i)));
    }
    return {};
}

}  // namespace detail

// Writes the row as the JSON object of record T, column i holding field i. Columns are read with
// the strict rules of sqlite::read_record, except enumerations: they are texts read leniently (a
// text naming no enumerator gives the field's default, none for an optional), and their columns
// are checked first, so a row with several faults fails on the same column as a row mapper that
// reads its enumeration texts before the rest.
template <Record T>
sqlite::Result<void> write_row_json(const sqlite::Row& row, std::string& out) {
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    std::optional<sqlite::Error> failure;
    int index = 0;
    boost::mp11::mp_for_each<Members>([&](auto member) {
        using Field = std::remove_cvref_t<decltype(std::declval<T>().*member.pointer)>;
        int i = index++;
        if constexpr (detail::is_enum_field<Field>) {
            if (failure)
                return;
            auto type = row.statement().column_type(i);
            if (type != sqlite::ValueType::Text &&
                !(is_optional<Field>::value && type == sqlite::ValueType::Null))
                failure = row.statement().invalid_column_type(i);
        }
    });
    if (failure)
        return std::unexpected(std::move(*failure));

    static const T defaults{};
    out += '{';
    index = 0;
    boost::mp11::mp_for_each<Members>([&](auto member) {
        using Field = std::remove_cvref_t<decltype(defaults.*member.pointer)>;
        if (failure)
            return;
        int i = index++;
        if (i > 0)
            out += ',';
        out += '"';
        out += member.name;  // field names are identifiers: nothing to escape
        out += "\":";
        sqlite::Result<void> ok;
        if constexpr (is_optional<Field>::value) {
            if (row.statement().column_type(i) == sqlite::ValueType::Null) {
                out += "null";
                return;
            }
            ok = detail::write_column<typename Field::value_type>(row, i, nullptr, out);
        } else {
            ok = detail::write_column<Field>(row, i, &(defaults.*member.pointer), out);
        }
        if (!ok)
            failure = std::move(ok.error());
    });
    if (failure)
        return std::unexpected(std::move(*failure));
    out += '}';
    return {};
}

// Runs the query and writes its rows as a JSON array of T (see write_row_json) into one buffer;
// the first row that cannot be read fails the whole list.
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
