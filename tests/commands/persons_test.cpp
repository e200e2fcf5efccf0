/*
 * Runs the person commands, each test against a Backend of its own, and checks the JSON they
 * answer. Records are made through create and read back through listed_names, which keeps the
 * order of the answer. Tested are the stored form of a new record, what the list shows and in
 * which order, which fields an update touches, and the exact texts of the errors. One test writes
 * to the table directly, to age a stamp.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"

namespace kelmora {
namespace {

using testing::Backend;

boost::json::value create(Backend& b, const char* input) {
    return testing::call_ok(b, "create_person", {{"input", boost::json::parse(input)}});
}

// Answers the names in list order. A refused command is recorded as a failure and gives an empty
// list; ASSERT cannot be used here, as it returns without a value and this function must answer
// one.
std::vector<std::string> listed_names(Backend& b, const char* args) {
    auto r = b.call("list_persons", args);
    EXPECT_TRUE(r.ok) << r;
    std::vector<std::string> names;
    if (!r.ok)
        return names;
    auto list = r.value();
    for (const auto& p : list.as_array()) names.emplace_back(p.at("name").as_string());
    return names;
}

TEST(Persons, CreateAnswersTheStoredRecordInFieldOrder) {
    Backend b;
    auto r = b.call("create_person", R"({"input":{"name":"Ana"}})");
    ASSERT_TRUE(r.ok) << r;
    auto v = r.value().as_object();
    // The raw text is compared because a lookup by key would not show the order; the expected part
    // is exactly 60 characters long.
    EXPECT_EQ(r.json.substr(0, 60),
              std::string(R"({"id":1,"name":"Ana","email":null,"phone":null,"notes":null,)"));
    EXPECT_EQ(v.at("is_archived"), false);
    EXPECT_EQ(v.at("created_at"), v.at("updated_at"));

    // Texts are stored as sent, the empty text included; the array form is accepted too.
    auto full = create(b, R"(["  Bo ", "", "+1 555", "met at work"])");
    EXPECT_EQ(full.at("name"), "  Bo ");
    EXPECT_EQ(full.at("email"), "");
    EXPECT_EQ(full.at("phone"), "+1 555");
    EXPECT_EQ(full.at("notes"), "met at work");
}

TEST(Persons, ListLeavesArchivedOutUnlessAskedAndOrdersByBytes) {
    Backend b;
    create(b, R"({"name":"bob"})");
    create(b, R"({"name":"Zed"})");
    auto archived = create(b, R"({"name":"Amy"})");
    auto r = b.call_value("update_person",
                          {{"id", archived.at("id")}, {"input", {{"is_archived", true}}}});
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().at("is_archived"), true);

    using Names = std::vector<std::string>;
    // A missing, null or false flag means the same. Zed comes before bob although it was made
    // later, since the byte 'Z' (90) is below 'b' (98).
    for (const char* args : {"{}", R"({"includeArchived":null})", R"({"includeArchived":false})"})
        EXPECT_EQ(listed_names(b, args), (Names{"Zed", "bob"})) << args;
    EXPECT_EQ(listed_names(b, R"({"includeArchived":true})"), (Names{"Amy", "Zed", "bob"}));

    // Bringing the person back returns them to the default list.
    ASSERT_TRUE(b.call_value("update_person",
                             {{"id", archived.at("id")}, {"input", {{"is_archived", false}}}})
                    .ok);
    EXPECT_EQ(listed_names(b, "{}"), (Names{"Amy", "Zed", "bob"}));
}

TEST(Persons, UpdateChangesOnlyGivenFields) {
    Backend b;
    auto p = create(b, R"({"name":"Ana","email":"a@x","phone":"1"})");
    // Make the stored stamp old so that a renewed one is visible.
    testing::run_sql(b, "UPDATE persons SET updated_at = '2000-01-01 00:00:00'");

    // With no field given nothing is written, so the old stamp stays.
    auto same =
        b.call_value("update_person", {{"id", p.at("id")}, {"input", boost::json::object{}}});
    ASSERT_TRUE(same.ok) << same;
    EXPECT_EQ(same.value().at("updated_at"), "2000-01-01 00:00:00");
    EXPECT_EQ(same.value().at("email"), "a@x");

    auto r = b.call_value("update_person",
                          {{"id", p.at("id")}, {"input", {{"email", nullptr}, {"phone", ""}}}});
    ASSERT_TRUE(r.ok) << r;
    auto v = r.value();
    EXPECT_EQ(v.at("email"), "a@x");  // null keeps the column
    // The empty text, unlike null, is a value and replaces the old one.
    EXPECT_EQ(v.at("phone"), "");
    EXPECT_EQ(v.at("name"), "Ana");
    EXPECT_NE(v.at("updated_at"), "2000-01-01 00:00:00");
    EXPECT_EQ(v.at("created_at"), p.at("created_at"));
}

TEST(Persons, Errors) {
    Backend b;
    auto json = [](const char* text) { return boost::json::parse(text); };
    // An update of a missing row is an error even with no field to change. Arguments are checked
    // before the row is looked for: id 1 does not exist either, yet the answer is about the
    // boolean.
    const testing::ErrorCase cases[] = {
        {"update_person", json(R"({"id":99,"input":{"name":"x"}})"),
         "Database error: Query returned no rows"},
        {"update_person", json(R"({"id":99,"input":{}})"),
         "Database error: Query returned no rows"},
        {"create_person", json(R"({"input":{"email":"a"}})"),
         "invalid args `input` for command `create_person`: missing field `name`"},
        {"create_person", json(R"({"input":["a"]})"),
         "invalid args `input` for command `create_person`: invalid length 1, expected struct "
         "CreatePersonInput with 4 elements"},
        {"update_person", json(R"({"id":1,"input":{"is_archived":1}})"),
         "invalid args `input` for command `update_person`: invalid type: integer `1`, expected a "
         "boolean"},
        {"list_persons", json(R"({"includeArchived":"yes"})"),
         "invalid args `includeArchived` for command `list_persons`: invalid type: string \"yes\", "
         "expected a boolean"},
    };
    testing::expect_errors(b, cases);
    EXPECT_EQ(listed_names(b, R"({"includeArchived":true})").size(), 0u);
}

}  // namespace
}  // namespace kelmora
