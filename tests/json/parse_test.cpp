// Keys given twice and deep nesting in call arguments: the parser keeps what the decoders need.
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

using testing::Backend;

// Builds arrays inside one another: nested(2) is `[[]]`.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonParse, KeysGivenTwiceAreListedWithTheirPlace) {
    // A path lists the containers from the root down to the object that holds the repeated key,
    // with array positions as decimal text. For `"y":[0,{"k":1,"k":2}]` it is "y", "1", and for a
    // key repeated at the top it is empty.
    struct Case {
        const char* text;
        std::vector<json::DuplicateKey> duplicates;
    } cases[] = {
        {R"({"a":1,"b":2})", {}},
        {R"({"a":1,"a":2})", {{{}, "a"}}},
        {R"({"x":{"a":1,"b":{"a":3}},"y":[0,{"k":1,"k":2}]})", {{{"y", "1"}, "k"}}},
        {R"({"input":{"name":"a","name":"b"},"input":{}})", {{{"input"}, "name"}, {{}, "input"}}},
        // The same key in sibling objects is no duplicate.
        {R"([{"a":1},{"a":2}])", {}},
        // Keys compare by their decoded text.
        {R"({"a":1,"\u0061":2})", {{{}, "a"}}},
    };
    for (const auto& c : cases) {
        auto parsed = json::parse_json(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
        // The sizes must agree before the loop, which indexes both lists by the same number.
        ASSERT_EQ(parsed->duplicates.size(), c.duplicates.size()) << c.text;
        // The order counts too: `name` repeated inside the first `input` is listed before `input`
        // itself, whose second occurrence comes later in the text.
        for (std::size_t i = 0; i < c.duplicates.size(); ++i) {
            EXPECT_EQ(parsed->duplicates[i].path, c.duplicates[i].path) << c.text;
            EXPECT_EQ(parsed->duplicates[i].key, c.duplicates[i].key) << c.text;
        }
    }
    // The value itself is Boost.JSON's: the last of the duplicates.
    EXPECT_EQ(json::parse_json(R"({"a":1,"a":2})")->value.at("a"), 2);
}

TEST(JsonParse, TextThatIsNoSingleDocumentOrTooDeepFails) {
    for (const std::string& text :
         std::vector<std::string>{"", "{", "{} {}", "[1,]", "\"\xff\"", nested(32)})
        EXPECT_FALSE(json::parse_json(text).has_value()) << text;
    // With the nested(32) case above this fixes the limit: 31 levels parse, 32 do not.
    EXPECT_TRUE(json::parse_json(nested(31)).has_value());
    EXPECT_TRUE(json::parse_json(" {} \n").has_value());
}

TEST(JsonParse, ADuplicateInAnArgumentFailsItsDecoding) {
    Backend b;
    // A failed call counts as 0 after the failed expectation, so the value of an error answer is
    // never read as an array.
    auto count_projects = [&] {
        auto projects = b.call("list_projects");
        EXPECT_TRUE(projects.ok) << projects;
        return projects.ok ? projects.value().as_array().size() : 0;
    };
    auto before = count_projects();
    struct Case {
        const char* command;
        const char* args;
        std::string error;  // empty: accepted
    } cases[] = {
        {"create_project", R"({"input":{"name":"a","name":"b"}})",
         "invalid args `input` for command `create_project`: duplicate field `name`"},
        {"create_project", R"({"input":{"name":"a","goal":"g","goal":null}})",
         "invalid args `input` for command `create_project`: duplicate field `goal`"},
        {"get_setting", R"({"key":"a","key":"b"})",
         "invalid args `key` for command `get_setting`: duplicate field `key`"},
        // Arguments the command does not take are not read, duplicates or not.
        {"get_setting", R"({"key":"a","other":1,"other":2})", ""},
        {"create_project", R"({"input":{"name":"fine"}})", ""},
    };
    // An empty expected error stands for an accepted call, so the same field decides both the
    // outcome and whether there is a message to compare.
    for (const auto& c : cases) {
        auto r = b.call(c.command, c.args);
        EXPECT_EQ(r.ok, c.error.empty()) << c.args << ": " << r;
        if (!c.error.empty()) {
            EXPECT_EQ(r.error(), c.error);
        }
    }
    // Three of the cases call create_project and two of them are refused, so exactly one project
    // is added. A refused call that had already stored something would raise the count further.
    EXPECT_EQ(count_projects(), before + 1) << "only the sound input made a project";
}

}  // namespace
}  // namespace kelmora
