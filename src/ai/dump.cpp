/*
 * Turns the JSON text of a reply into a list of actions. strip_json_fence takes off a surrounding
 * code fence; parse_parsed_actions runs one json::Reader over the text, from read_list through
 * read_action down to the field readers. They share that reader's position, so each must consume
 * exactly its own value. An action may be an object or an array, and both forms end in read_field,
 * which goes by field index. The first failure ends the parse, and no partial list is returned.
 */
#include "ai/dump.hpp"

#include <charconv>
#include <limits>

#include "base/utf8.hpp"
#include "ipc/decode.hpp"
#include "json/reader.hpp"
#include "util.hpp"

namespace kelmora::ai {

namespace {

using json::Failure;
using json::Reader;
using json::Result;

constexpr std::string_view kRecord = "struct ParsedAction";
// The field's index ties three places together: the cases of read_field, the entries of kKeys and
// the order of values in the array form. A new or moved field must change in all of them.
constexpr std::size_t kFields = 8;

// Makes a failure that has no position yet; read_action hands it to r.fix, which completes it.
Failure custom(std::string text) {
    return Failure{std::move(text), std::nullopt};
}

// A base-10 signed 64-bit integer in a string: one optional sign, then digits only; read from
// the left, so the first fault met decides the text.
std::expected<std::int64_t, std::string> id_from_text(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Also catches a lone sign, since the sign has been removed by now.
    if (s.empty())
        return std::unexpected(std::string("invalid digit found in string"));
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::unexpected(std::string("invalid digit found in string"));
        int d = c - '0';
        if (negative) {
            // Negative numbers are built downwards because the minimum has no positive
            // counterpart. The test comes before the multiplication, as signed overflow is
            // undefined. With v at -922337203685477580, the digit 8 gives exactly the minimum,
            // while 9 is refused.
            if (v < (std::numeric_limits<std::int64_t>::min() + d) / 10)
                return std::unexpected(std::string("number too small to fit in target type"));
            v = v * 10 - d;
        } else {
            // The mirrored test for the upper end: with v at 922337203685477580, the digit 7 gives
            // exactly the maximum and 8 is refused.
            if (v > (std::numeric_limits<std::int64_t>::max() - d) / 10)
                return std::unexpected(std::string("number too large to fit in target type"));
            v = v * 10 + d;
        }
    }
    return v;
}

// An id: null or "" for none, an integer in the signed 64-bit range, or a string of digits.
Result<std::optional<std::int64_t>> read_id(Reader& r) {
    auto v = r.value();
    if (!v)
        return std::unexpected(v.error());
    if (v->is_null())
        return std::optional<std::int64_t>{};
    if (v->is_int64())
        return std::optional<std::int64_t>(v->get_int64());
    // Unsigned values pass up to 9223372036854775807. Larger ones, and whatever the reader
    // delivers as a double, get "invalid number" below instead of being rounded or wrapped.
    if (v->is_uint64() && v->get_uint64() <= std::numeric_limits<std::int64_t>::max())
        return std::optional<std::int64_t>(static_cast<std::int64_t>(v->get_uint64()));
    if (v->is_uint64() || v->is_double())
        return std::unexpected(custom("invalid number"));
    if (v->is_string()) {
        std::string_view s = v->get_string();
        if (s.empty())
            return std::optional<std::int64_t>{};
        auto id = id_from_text(s);
        if (!id)
            return std::unexpected(custom(id.error()));
        return std::optional<std::int64_t>(*id);
    }
    return std::unexpected(custom("expected number or string"));
}

// Looks at the opening quote before eating it, so that a wrong type is reported while the reader
// still stands at the value. string_rest then continues behind the quote.
Result<std::string> read_string(Reader& r) {
    auto c = r.peek_after_space();
    if (!c)
        return std::unexpected(r.peek_error(json::kEofValue));
    if (*c != '"')
        return std::unexpected(r.peek_invalid_type("a string"));
    r.eat();
    return r.string_rest();
}

Result<std::optional<std::string>> read_optional_string(Reader& r) {
    // No string starts with a bare n, so this letter commits to null and the remaining "ull" must
    // follow. At the end of the input the comparison is false, and read_string reports the missing
    // value.
    if (r.peek_after_space() == 'n') {
        r.eat();
        if (auto ok = r.ident("ull"); !ok)
            return std::unexpected(ok.error());
        return std::optional<std::string>{};
    }
    auto s = read_string(r);
    if (!s)
        return std::unexpected(s.error());
    return std::optional<std::string>(std::move(*s));
}

// Reads the value of field `index` into `out`.
std::expected<void, Failure> read_field(Reader& r, std::size_t index, ParsedAction& out) {
    auto text_into = [&](std::optional<std::string>& field) -> std::expected<void, Failure> {
        auto v = read_optional_string(r);
        if (!v)
            return std::unexpected(v.error());
        field = std::move(*v);
        return {};
    };
    auto id_into = [&](std::optional<std::int64_t>& field) -> std::expected<void, Failure> {
        auto v = read_id(r);
        if (!v)
            return std::unexpected(v.error());
        field = *v;
        return {};
    };
    // The index must be below kFields; the default case stands for 7, the notes.
    switch (index) {
        case 0: {
            // The title is read as a plain string, so null is refused here, while the other fields
            // accept null as none.
            auto v = read_string(r);
            if (!v)
                return std::unexpected(v.error());
            out.title = std::move(*v);
            return {};
        }
        case 1:
            return id_into(out.projectId);
        case 2:
            return text_into(out.status);
        case 3:
            return text_into(out.energy);
        case 4:
            return text_into(out.dueDate);
        case 5:
            return text_into(out.plannedDate);
        case 6:
            return id_into(out.waitingForPersonId);
        default:
            return text_into(out.notes);
    }
}

constexpr std::string_view kKeys[kFields] = {"title",       "projectId",          "status",
                                             "energy",      "dueDate",            "plannedDate",
                                             "waitingForPersonId", "notes"};

// Reads the keys in whatever order they come. Fields whose keys are missing keep their
// ParsedAction defaults; only the title is required.
Result<ParsedAction> members_of_object(Reader& r) {
    ParsedAction out;
    bool seen[kFields] = {};
    bool first = true;
    while (true) {
        auto key = r.next_key(first);
        if (!key)
            return std::unexpected(key.error());
        if (!*key)
            break;
        // kFields itself, one past the last valid index, marks a key that belongs to no field.
        std::size_t index = kFields;
        for (std::size_t i = 0; i < kFields; ++i)
            if (**key == kKeys[i])
                index = i;
        // Reported before the second value is read. A field given as null counts as seen too, so
        // "status" twice fails even if both are null; unknown keys may repeat.
        if (index < kFields && seen[index])
            return std::unexpected(custom(cat("duplicate field `", kKeys[index], "`")));
        if (auto ok = r.colon(); !ok)
            return std::unexpected(ok.error());
        if (index == kFields) {
            // Keys of no field are skipped with their values, whatever they hold.
            if (auto v = r.value(); !v)
                return std::unexpected(v.error());
            continue;
        }
        if (auto ok = read_field(r, index, out); !ok)
            return std::unexpected(ok.error());
        seen[index] = true;
    }
    if (!seen[0])
        return std::unexpected(custom(ipc::missing_field("title")));
    return out;
}

// Takes exactly eight values by position, so an unset optional field needs an explicit null. An
// array that ends after three values fails with the length 3; a ninth value is not read here but
// left for end_array in read_action.
Result<ParsedAction> members_of_array(Reader& r) {
    ParsedAction out;
    bool first = true;
    for (std::size_t i = 0; i < kFields; ++i) {
        auto more = r.next_element(first);
        if (!more)
            return std::unexpected(more.error());
        if (!*more)
            return std::unexpected(
                custom(ipc::invalid_length(i, ipc::array_form_text("ParsedAction", kFields))));
        if (auto ok = read_field(r, i, out); !ok)
            return std::unexpected(ok.error());
    }
    return out;
}

// One element: an object by its keys or an array of the eight values. A record's own failure
// takes the place where the reader stands after trying to close the element.
Result<ParsedAction> read_action(Reader& r) {
    auto c = r.peek_after_space();
    if (!c)
        return std::unexpected(r.peek_error(json::kEofValue));
    bool object = *c == '{';
    if (!object && *c != '[')
        return std::unexpected(r.peek_invalid_type(kRecord));
    if (auto ok = r.enter(); !ok)
        return std::unexpected(ok.error());
    r.eat();
    auto got = object ? members_of_object(r) : members_of_array(r);
    // Tried even when the members failed, because r.fix below works from where the reader then
    // stands. The members' failure still wins over one from closing.
    auto closed = object ? r.end_object() : r.end_array();
    r.leave();
    if (!got)
        return std::unexpected(r.fix(got.error()));
    if (!closed)
        return std::unexpected(closed.error());
    return got;
}

// Reads the outer array, appending actions in their order in the text. The early returns skip
// r.leave, which is fine because the caller gives up the reader after a failure.
Result<std::vector<ParsedAction>> read_list(Reader& r) {
    auto c = r.peek_after_space();
    if (!c)
        return std::unexpected(r.peek_error(json::kEofValue));
    if (*c != '[')
        return std::unexpected(r.peek_invalid_type("a sequence"));
    if (auto ok = r.enter(); !ok)
        return std::unexpected(ok.error());
    r.eat();
    std::vector<ParsedAction> out;
    bool first = true;
    while (true) {
        auto more = r.next_element(first);
        if (!more)
            return std::unexpected(more.error());
        if (!*more)
            break;
        auto item = read_action(r);
        if (!item)
            return std::unexpected(item.error());
        out.push_back(std::move(*item));
    }
    r.leave();
    if (auto ok = r.end_array(); !ok)
        return std::unexpected(ok.error());
    return out;
}

}  // namespace

// The longer opening is tested first; otherwise the plain fence would match and leave "json"
// before the data. The closing fence is removed even without an opening one, and the second trim
// drops the line breaks that stood next to the fences.
std::string strip_json_fence(std::string_view reply) {
    std::string_view s = trim_unicode_space(reply);
    if (s.starts_with("```json"))
        s.remove_prefix(7);
    else if (s.starts_with("```"))
        s.remove_prefix(3);
    if (s.ends_with("```"))
        s.remove_suffix(3);
    return std::string(trim_unicode_space(s));
}

std::expected<std::vector<ParsedAction>, std::string> parse_parsed_actions(std::string_view text) {
    Reader reader(text);
    auto list = read_list(reader);
    if (!list)
        return std::unexpected(list.error().text());
    // A complete list is not enough: what follows it must also satisfy the reader's end check, or
    // the list is discarded.
    if (auto ok = reader.end(); !ok)
        return std::unexpected(ok.error().text());
    return std::move(*list);
}

}  // namespace kelmora::ai
