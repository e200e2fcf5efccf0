/*
 * Runs the reference and opener commands against a fresh Backend in each test and checks the JSON
 * or error text that comes back. The reference tests first insert an action, because a reference
 * row needs an existing one, then create rows through the command and read them back. Where a
 * command cannot bring about a state, such as an old date or an unknown kind, SQL changes the
 * stored row directly. The opener tests need no rows and look at what the backend's shell was
 * asked to open.
 */
#include <gtest/gtest.h>
#include <boost/json/serialize.hpp>

#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::insert_action;

// The input goes through as given, so a test can pass either the object form with named fields or
// the array form with fields by position.
boost::json::value create_reference(Backend& b, std::int64_t action, boost::json::value input) {
    return testing::call_ok(b, "create_reference", {{"actionId", action}, {"input", input}});
}

TEST(References, CreateGetAndListOldestFirst) {
    Backend b;
    auto a = insert_action(b, "a");
    auto first = create_reference(b, a, {{"ref_type", "url"}, {"path", " https://x.test/a "}});
    // The whole reply is compared as text, so key order, the explicit null title and the spaces
    // around the path all count. Only created_at is taken from the first reply, since it depends
    // on the clock.
    EXPECT_EQ(
        b.call_value("get_reference", {{"id", first.at("id")}}).json,
        cat(R"({"id":1,"action_id":)", a, R"(,"ref_type":"url","path":" https://x.test/a ",)",
            R"("title":null,"created_at":)", boost::json::serialize(first.at("created_at")), "}"));
    // In the array form the fields are ref_type, path and title by position. The empty title is
    // stored as an empty string, not turned into null.
    auto second = create_reference(b, a, boost::json::array{"folder", "/home/u/docs", ""});
    EXPECT_EQ(second.at("title"), "");
    // Dating the second row back to 2001 makes age and id disagree. A list sorted by id would give
    // first then second, while oldest first gives second then first.
    testing::run_sql(
        b, "UPDATE action_references SET created_at = '2001-01-01 00:00:00' WHERE id = ?1",
        second.at("id").as_int64());

    auto list = b.call_value("list_references", {{"actionId", a}}).value();
    ASSERT_EQ(list.as_array().size(), 2u);
    EXPECT_EQ(list.as_array()[0].at("id"), second.at("id"));
    EXPECT_EQ(list.as_array()[0].at("ref_type"), "folder");
    EXPECT_EQ(list.as_array()[1].at("id"), first.at("id"));
    // An action id without a row gives an empty list, not an error.
    EXPECT_EQ(b.call("list_references", R"({"actionId":999})").json, "[]");
}

TEST(References, UpdateSetsTitleOnlyWhenGiven) {
    Backend b;
    auto a = insert_action(b, "a");
    auto id =
        create_reference(b, a, {{"ref_type", "file"}, {"path", "/f"}, {"title", "old"}}).at("id");
    // A missing title, a null title and a null in the array form all count as not given, so "old"
    // stays through all three rounds.
    for (const char* input : {"{}", R"({"title":null})", "[null]"}) {
        auto r = b.call(std::string("update_reference"),
                        cat(R"({"id":)", id.as_int64(), R"(,"input":)", input, "}"));
        ASSERT_TRUE(r.ok) << r;
        EXPECT_EQ(r.value().at("title"), "old") << input;
    }
    // An empty string does count as given and replaces "old".
    auto r = b.call_value("update_reference", {{"id", id}, {"input", {{"title", ""}}}});
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().at("title"), "");
}

TEST(References, DeleteAndCascade) {
    Backend b;
    auto a = insert_action(b, "a");
    auto keep = insert_action(b, "keep");
    auto id = create_reference(b, a, {{"ref_type", "file"}, {"path", "/f"}}).at("id");
    auto other = create_reference(b, a, {{"ref_type", "file"}, {"path", "/g"}}).at("id");
    create_reference(b, keep, {{"ref_type", "file"}, {"path", "/h"}});
    // Deleting the same id twice answers null both times, while reading it afterwards is an error.
    EXPECT_EQ(b.call_value("delete_reference", {{"id", id}}).json, "null");
    EXPECT_EQ(b.call_value("delete_reference", {{"id", id}}).json, "null");
    EXPECT_EQ(b.call_value("get_reference", {{"id", id}}).error(),
              "Database error: Query returned no rows");

    // The reference in other is still stored at this point, so the empty list below shows that it
    // went with its action. Deleting it by id then behaves as for any id that is already gone.
    testing::delete_action(b, a);
    EXPECT_EQ(b.call_value("list_references", {{"actionId", a}}).json, "[]");
    EXPECT_EQ(b.call_value("delete_reference", {{"id", other}}).json, "null");
    EXPECT_EQ(b.call_value("list_references", {{"actionId", keep}}).value().as_array().size(), 1u);
}

TEST(References, Errors) {
    Backend b;
    auto a = insert_action(b, "a");
    const std::string wrap = "invalid args `input` for command `create_reference`: ";
    // No case here leaves a reference behind, so id 1 in the last case has no row. That it fails
    // on the length of the array and not on the missing row shows that input is decoded before the
    // row is looked up. The first case decodes well and is refused only by the foreign key.
    const testing::ErrorCase cases[] = {
        {"create_reference",
         {{"actionId", 999}, {"input", {{"ref_type", "url"}, {"path", "x"}}}},
         "Database error: FOREIGN KEY constraint failed"},
        {"get_reference", {{"id", 999}}, "Database error: Query returned no rows"},
        {"update_reference",
         {{"id", 999}, {"input", {{"title", "t"}}}},
         "Database error: Query returned no rows"},
        {"create_reference",
         {{"actionId", a}, {"input", boost::json::object{}}},
         wrap + "missing field `ref_type`"},
        {"create_reference",
         {{"actionId", a}, {"input", {{"ref_type", "URL"}, {"path", "x"}}}},
         wrap + "unknown variant `URL`, expected one of `file`, `folder`, `url`"},
        {"create_reference",
         {{"actionId", a}, {"input", boost::json::array{"url", "x"}}},
         wrap + "invalid length 2, expected struct CreateReferenceInput with 3 elements"},
        {"update_reference",
         {{"id", 1}, {"input", boost::json::array{}}},
         "invalid args `input` for command `update_reference`: invalid length 0, expected struct "
         "UpdateReferenceInput with 1 element"},
    };
    testing::expect_errors(b, cases);
}

TEST(References, UnknownStoredKindReadsAsFile) {
    Backend b;
    auto a = insert_action(b, "a");
    auto id = create_reference(b, a, {{"ref_type", "url"}, {"path", "x"}}).at("id");
    // The table's check on ref_type would refuse 'link', so checks are off for just this one
    // update.
    testing::run_sql(b, "PRAGMA ignore_check_constraints = ON");
    testing::run_sql(b, "UPDATE action_references SET ref_type = 'link'");
    testing::run_sql(b, "PRAGMA ignore_check_constraints = OFF");
    EXPECT_EQ(b.call_value("get_reference", {{"id", id}}).value().at("ref_type"), "file");
}

TEST(Opener, OpenReferenceHandsThePathOverWhateverItsKind) {
    Backend b;
    // The path has another scheme and a space, and no reference with id 7 was ever stored: the
    // command works from the object it is given. Leaving out title is accepted, whereas leaving
    // out path, further down, is an error.
    auto r = b.call(
        "open_reference",
        R"({"reference":{"id":7,"action_id":1,"ref_type":"url","path":"ftp://x y","created_at":"t"}})");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    // The array form, all six fields.
    ASSERT_TRUE(
        b.call("open_reference", R"({"reference":[1,1,"file","/tmp/a b.txt",null,"t"]})").ok);
    // Both paths arrive unchanged and in call order.
    EXPECT_EQ(b.shell().opened(), (std::vector<std::string>{"ftp://x y", "/tmp/a b.txt"}));

    auto missing =
        b.call("open_reference",
               R"({"reference":{"id":7,"action_id":1,"ref_type":"url","created_at":"t"}})");
    EXPECT_EQ(missing.error(),
              "invalid args `reference` for command `open_reference`: missing field `path`");
}

TEST(Opener, OpenUrlAcceptsOnlyHttpPrefixes) {
    Backend b;
    for (const char* url : {"http://", "https://", "https://example.test/a?b=c"}) {
        auto r = b.call_value("open_url", {{"url", url}});
        EXPECT_TRUE(r.ok) << url << r;
    }
    // The prefix must match exactly: upper case, a leading space or a single slash is enough to
    // refuse. The message repeats the input as it came, so for the empty string it ends right
    // after the colon and space.
    for (const char* url : {"HTTP://example.test", " http://example.test", "http:/example.test",
                            "file:///etc/passwd", "javascript:alert(1)", ""}) {
        auto r = b.call_value("open_url", {{"url", url}});
        EXPECT_EQ(r.error(), cat("Invalid input: 不支持的 URL 协议: ", url));
    }
    // Only the three accepted URLs reached the shell; a refused one is stopped before that.
    EXPECT_EQ(b.shell().opened(),
              (std::vector<std::string>{"http://", "https://", "https://example.test/a?b=c"}));
}

}  // namespace
}  // namespace kelmora
