// Decoding of argument values: every message text, for each kind of value.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "ipc/decode.hpp"
#include "json/writer.hpp"

namespace kelmora::sample {

// Three enumerators here and two in Pair, because the unknown-variant message is worded by their
// number: "expected one of `high`, `medium`, `low`" against "expected `left` or `right`".
enum class Energy { high, medium, low };
BOOST_DESCRIBE_ENUM(Energy, high, medium, low)
enum class Pair { left, right };
BOOST_DESCRIBE_ENUM(Pair, left, right)

struct Item {
    std::int64_t id;
    std::string title;
    std::optional<std::string> notes;
    std::optional<Energy> energy;
    std::int32_t order;
};
// The order of this list matters beyond naming the fields: the array form fills them by position,
// a missing field is reported by the first absent one in this order, and the writer emits keys in
// it. Moving a name changes what `[1,"T",null,"low",3]` means.
KELMORA_RECORD(Item, id, title, notes, energy, order)

struct One {
    std::optional<std::string> title;
};
// A single field, and an optional one: it shows that the length message says "1 element" in the
// singular, and that the array form needs a place even for an optional field.
KELMORA_RECORD(One, title)

struct Move {
    // Two layers of optional: the outer one tells whether the key was given, the inner one whether
    // its value was something other than null.
    Patch<std::int64_t> collection_id;
};
KELMORA_RECORD(Move, collection_id)

}  // namespace kelmora::sample

namespace kelmora {
namespace {

using sample::Energy;
using sample::Item;

// Gives the error text of a decoding. A success yields "(decoded)", which matches no expected
// message, so a value accepted by mistake shows up as a readable mismatch. The text must be
// well-formed JSON, since boost::json::parse throws otherwise.
template <class T>
std::string error_of(const char* json) {
    auto r = ipc::decode<T>(boost::json::parse(json));
    return r ? std::string("(decoded)") : r.error();
}

TEST(Decode, ScalarTypeAndRangeErrors) {
    // A value of the wrong kind is an "invalid type", while an integer that does not fit is an
    // "invalid value". The limits are tried one step outside: 9223372036854775808 is one more than
    // the largest i64, and -2147483649 one less than the smallest i32. A floating point number is
    // refused for an integer even when it is whole, as `1.0` shows.
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {error_of<std::string>("null"), "invalid type: null, expected a string"},
        {error_of<std::string>("5"), "invalid type: integer `5`, expected a string"},
        {error_of<std::string>("[1]"), "invalid type: sequence, expected a string"},
        {error_of<std::string>("{}"), "invalid type: map, expected a string"},
        {error_of<bool>("\"true\""), "invalid type: string \"true\", expected a boolean"},
        {error_of<std::int64_t>("true"), "invalid type: boolean `true`, expected i64"},
        {error_of<std::int64_t>("1.0"), "invalid type: floating point `1.0`, expected i64"},
        {error_of<std::int64_t>("2.5"), "invalid type: floating point `2.5`, expected i64"},
        {error_of<std::int64_t>("9223372036854775808"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {error_of<std::int32_t>("3000000000"), "invalid value: integer `3000000000`, expected i32"},
        {error_of<std::int32_t>("-2147483649"),
         "invalid value: integer `-2147483649`, expected i32"},
        {error_of<std::uint8_t>("256"), "invalid value: integer `256`, expected u8"},
        {error_of<std::uint8_t>("-1"), "invalid value: integer `-1`, expected u8"},
        {error_of<std::vector<std::uint8_t>>("[1, 300]"),
         "invalid value: integer `300`, expected u8"},
        {error_of<std::vector<std::uint8_t>>("\"abc\""),
         "invalid type: string \"abc\", expected a sequence"},
        {error_of<bool>(R"("a\"b\n")"), R"(invalid type: string "a\"b\n", expected a boolean)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // The smallest i32 itself is accepted, so together with the refused -2147483649 above this
    // fixes the bound exactly. The next check does the same for both ends of u8.
    EXPECT_EQ(*ipc::decode<std::int32_t>(boost::json::parse("-2147483648")), INT32_MIN);
    EXPECT_EQ(*ipc::decode<std::vector<std::uint8_t>>(boost::json::parse("[0,255]")),
              (std::vector<std::uint8_t>{0, 255}));
}

TEST(Decode, Enumerations) {
    EXPECT_EQ(*ipc::decode<Energy>(boost::json::parse("\"low\"")), Energy::low);
    // A variant may also come as an object whose only key is its name, here with null as the
    // content.
    EXPECT_EQ(*ipc::decode<Energy>(boost::json::parse(R"({"medium":null})")), Energy::medium);
    // Variant names are matched with their case: `High` is not `high`.
    EXPECT_EQ(error_of<Energy>("\"High\""),
              "unknown variant `High`, expected one of `high`, `medium`, `low`");
    EXPECT_EQ(error_of<sample::Pair>("\"up\""), "unknown variant `up`, expected `left` or `right`");
    EXPECT_EQ(error_of<Energy>("3"), "invalid type: integer `3`, expected string or map");
    EXPECT_EQ(error_of<Energy>("null"), "invalid type: null, expected string or map");
    // The object form needs exactly one key, so two keys and none get the same message.
    EXPECT_EQ(error_of<Energy>(R"({"high":null,"low":null})"),
              "invalid value: map, expected map with a single key");
    EXPECT_EQ(error_of<Energy>("{}"), "invalid value: map, expected map with a single key");
}

TEST(Decode, RecordObjectForm) {
    // The keys come in another order than the fields, `extra` belongs to no field and is skipped,
    // and a null `notes` becomes an empty optional.
    auto item = ipc::decode<Item>(boost::json::parse(
        R"({"order":2,"title":"T","id":7,"extra":true,"notes":null,"energy":"high"})"));
    ASSERT_TRUE(item) << item.error();
    EXPECT_EQ(item->id, 7);
    EXPECT_EQ(item->title, "T");
    EXPECT_FALSE(item->notes);
    EXPECT_EQ(item->energy, Energy::high);

    // Keys are visited in ascending order: "energy" fails before "id" and "title".
    EXPECT_EQ(error_of<Item>(R"({"title":5,"id":"x","energy":"none"})"),
              "unknown variant `none`, expected one of `high`, `medium`, `low`");
    // With `energy` gone, `id` is the next key in ascending order, so its error wins although
    // `title` stands first in the text and is wrong too.
    EXPECT_EQ(error_of<Item>(R"({"title":5,"id":"x"})"),
              "invalid type: string \"x\", expected i64");
    // Missing fields are reported only once every present one decoded, the first in field order.
    EXPECT_EQ(error_of<Item>(R"({"order":1})"), "missing field `id`");
    // Now that `id` is present the report moves on to `title`. `notes` and `energy` are absent as
    // well but are optional.
    EXPECT_EQ(error_of<Item>(R"({"id":1,"order":1})"), "missing field `title`");
    EXPECT_EQ(error_of<Item>("\"x\""), "invalid type: string \"x\", expected struct Item");
    EXPECT_EQ(error_of<Item>("null"), "invalid type: null, expected struct Item");
}

TEST(Decode, RecordArrayForm) {
    auto item = ipc::decode<Item>(boost::json::parse(R"([1,"T",null,"low",3])"));
    ASSERT_TRUE(item) << item.error();
    EXPECT_EQ(item->order, 3);
    EXPECT_EQ(item->energy, Energy::low);
    // The array form has no notion of a field left out: an optional one may be null, but its place
    // must be there.
    EXPECT_EQ(error_of<Item>(R"([1,"T"])"),
              "invalid length 2, expected struct Item with 5 elements");
    EXPECT_EQ(error_of<Item>(R"([1,"T",null,null,3,4])"),
              "invalid length 6, expected fewer elements in array");
    // Elements are decoded before the length is judged. This array is too short as well, yet the
    // error is that of its first element.
    EXPECT_EQ(error_of<Item>(R"(["1"])"), "invalid type: string \"1\", expected i64");
    EXPECT_EQ(error_of<sample::One>("[]"), "invalid length 0, expected struct One with 1 element");
}

TEST(Decode, PatchTellsAbsentNullAndValueApart) {
    auto absent = *ipc::decode<sample::Move>(boost::json::parse("{}"));
    auto null = *ipc::decode<sample::Move>(boost::json::parse(R"({"collection_id":null})"));
    auto value = *ipc::decode<sample::Move>(boost::json::parse(R"({"collection_id":4})"));
    EXPECT_FALSE(absent.collection_id.has_value());
    // Asserted rather than expected, because the next line reads through the outer optional and
    // needs it filled.
    ASSERT_TRUE(null.collection_id.has_value());
    EXPECT_FALSE(null.collection_id->has_value());
    EXPECT_EQ(value.collection_id, std::optional<std::int64_t>(4));
}

TEST(JsonWriter, RecordsInFieldOrderWithNulls) {
    // Covers a quote, a newline with a short escape, a control character without one, an empty
    // optional and a negative number in one record.
    Item item{3, "a \"q\"\n\x01", std::nullopt, Energy::medium, -1};
    EXPECT_EQ(json::to_json(item),
              R"({"id":3,"title":"a \"q\"\n\u0001","notes":null,"energy":"medium","order":-1})");
    // A whole double keeps its `.0`, so it is still a floating point number when read back.
    EXPECT_EQ(json::to_json(std::vector<double>{1.0, 0.5, 1e21}), "[1.0,0.5,1e+21]");
    EXPECT_EQ(json::to_json(std::string("中文")), "\"中文\"");
}

}  // namespace
}  // namespace kelmora
