/*
 * Drives the collection commands through a test backend with JSON arguments and checks the
 * replies, the error texts and the rows left behind. Each test builds its own Backend, and the
 * small helpers splice raw JSON into a call and hand back the decoded object or id. Actions,
 * backdated timestamps and a refusing trigger are put in by direct SQL, so that a test controls
 * state the commands would otherwise set themselves. Projects join a collection by a second call,
 * an update after their creation, and the statistics and deletion tests depend on that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqlite/query.hpp"
#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::listed_names;
using testing::run_sql;
namespace json = boost::json;

// Writes the row directly, so a test can pick any status and leave out the project. The title is
// fixed because no test here looks at it.
std::int64_t insert_action(Backend& b, std::optional<std::int64_t> project, const char* status,
                           std::optional<std::int64_t> parent = {}) {
    auto id =
        with_connection(b.state(), [&](sqlite::Connection& c) -> sqlite::Result<std::int64_t> {
            auto ok =
                sqlite::exec(c,
                             "INSERT INTO actions (title, project_id, status, parent_id) VALUES "
                             "('t', ?1, ?2, ?3)",
                             project, status, parent);
            if (!ok)
                return std::unexpected(ok.error());
            // Read inside the same callback as the INSERT: the row id belongs to the connection,
            // and another insert on it would replace the value.
            return c.last_insert_rowid();
        });
    EXPECT_TRUE(id) << id.error().text();
    // A failed insert has already been reported by the expectation above; 0 lets the test run on
    // instead of reading a missing value.
    return id.value_or(0);
}

// Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result. On
// failure it gives an empty object, so a caller that reads a key with `at` throws and the test
// ends there.
json::object ok_object(const testing::Reply& r) {
    EXPECT_TRUE(r.ok) << r;
    return r.ok ? r.value().as_object() : json::object{};
}

// `input` is pasted in as raw JSON, so callers may pass an object or a positional array, and must
// do their own quoting.
std::int64_t create(Backend& b, std::string_view input) {
    return ok_object(b.call("create_collection", cat(R"({"input":)", input, "}")))
        .at("id")
        .as_int64();
}

// The reply is the collection as it stands after the update, which lets tests check the effect
// without a second read.
json::object update(Backend& b, std::int64_t id, std::string_view input) {
    return ok_object(b.call("update_collection", cat(R"({"id":)", id, R"(,"input":)", input, "}")));
}

TEST(Collections, CreateGetAndTheJsonForm) {
    Backend b;
    EXPECT_EQ(b.call("list_collections").json, "[]");
    auto id = create(b, R"({"name":"Work","color":"#0af","description":""})");
    auto got = ok_object(b.call("get_collection", cat(R"({"id":)", id, "}")));
    // Boost.JSON objects keep insertion order, so collecting the keys checks the order in which
    // the fields are written, not just their presence.
    std::vector<std::string> keys;
    for (const auto& kv : got) keys.emplace_back(kv.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "color", "description", "sort_order",
                                              "created_at", "updated_at"}));
    EXPECT_EQ(got.at("name"), "Work");
    EXPECT_EQ(got.at("color"), "#0af");
    EXPECT_EQ(got.at("description"), "");  // kept at creation, cleared only by an update
    EXPECT_EQ(got.at("sort_order"), 0);

    // The input may also be an array, matched to the fields by position: here name, color,
    // description. An empty name is accepted, and null stays null.
    auto bare = ok_object(b.call("create_collection", R"({"input":["",null,null]})"));
    EXPECT_EQ(bare.at("name"), "");
    EXPECT_TRUE(bare.at("color").is_null());
    EXPECT_TRUE(bare.at("description").is_null());
}

// Three names share sort order 0 and fall back to bytes: `W` (0x57) sorts before `Z` (0x5A), and
// both before `w` (0x77). `alpha` would come between `Zed` and `work` by name, but its sort order
// of 1 puts it last.
TEST(Collections, ListOrdersBySortOrderThenNameInByteOrder) {
    Backend b;
    create(b, R"({"name":"work"})");
    create(b, R"({"name":"Work"})");
    auto last = create(b, R"({"name":"alpha"})");
    create(b, R"({"name":"Zed"})");
    update(b, last, R"({"sort_order":1})");
    EXPECT_EQ(listed_names(b, "list_collections"),
              (std::vector<std::string>{"Work", "Zed", "work", "alpha"}));
}

TEST(Collections, UpdateRules) {
    Backend b;
    auto id = create(b, R"({"name":"N","color":"red","description":"d"})");
    // A stamp far in the past makes a later write of `updated_at` visible; two real stamps taken
    // within one second could be equal.
    run_sql(b, "UPDATE project_collections SET updated_at = '2000-01-01 00:00:00'");

    // Null means "leave as it is", the same as a missing key. An update that changes no field must
    // not touch the timestamp either.
    auto same = update(b, id, R"({"name":null,"color":null,"description":null,"sort_order":null})");
    EXPECT_EQ(same.at("updated_at"), "2000-01-01 00:00:00");
    EXPECT_EQ(same.at("color"), "red");
    EXPECT_EQ(update(b, id, "{}").at("updated_at"), "2000-01-01 00:00:00");

    // An empty string is a value, not an absence: name and color store it, while description turns
    // it into null.
    auto c = update(b, id, R"({"name":"","color":"","description":""})");
    EXPECT_EQ(c.at("name"), "");
    EXPECT_EQ(c.at("color"), "");
    EXPECT_TRUE(c.at("description").is_null());
    EXPECT_NE(c.at("updated_at"), "2000-01-01 00:00:00");

    // The positional form takes name, color, description and sort order. The null in second place
    // keeps the empty color set by the previous update, and a negative sort order is allowed.
    c = update(b, id, R"(["M",null,"new",-3])");
    EXPECT_EQ(c.at("name"), "M");
    EXPECT_EQ(c.at("color"), "");
    EXPECT_EQ(c.at("description"), "new");
    EXPECT_EQ(c.at("sort_order"), -3);
}

TEST(Collections, Errors) {
    Backend b;
    // No collection exists in this backend, so id 1 is as unknown as id 9. The decoding errors for
    // id 1 therefore show that the input is decoded before the row is looked up. An empty update
    // of an unknown id still fails, although it has nothing to write.
    const testing::ErrorCase cases[] = {
        {"get_collection", R"({"id":9})", "Database error: Query returned no rows"},
        {"update_collection", R"({"id":9,"input":{"name":"x"}})",
         "Database error: Query returned no rows"},
        {"update_collection", R"({"id":9,"input":{}})", "Database error: Query returned no rows"},
        {"create_collection", R"({"input":{"color":"x"}})",
         "invalid args `input` for command `create_collection`: missing field `name`"},
        {"create_collection", R"({"input":"x"})",
         "invalid args `input` for command `create_collection`: invalid type: string \"x\", "
         "expected struct CreateCollectionInput"},
        {"update_collection", R"({"id":1,"input":[null,null,null]})",
         "invalid args `input` for command `update_collection`: invalid length 3, expected struct "
         "UpdateCollectionInput with 4 elements"},
        {"update_collection", R"({"id":1,"input":{"sort_order":1.5}})",
         "invalid args `input` for command `update_collection`: invalid type: floating point "
         "`1.5`, "
         "expected i32"},
        {"get_collection_stats", "{}",
         "invalid args `collectionId` for command `get_collection_stats`: command "
         "get_collection_stats missing required key collectionId"},
        {"reorder_collections", R"({"items":[[1]]})",
         "invalid args `items` for command `reorder_collections`: invalid length 1, expected "
         "struct ReorderCollectionInput with 2 elements"},
    };
    testing::expect_errors(b, cases);
}

TEST(Collections, DeleteFreesItsProjectsAndNothingElse) {
    Backend b;
    auto gone = create(b, R"({"name":"gone"})");
    auto kept = create(b, R"({"name":"kept"})");
    auto p1 = ok_object(b.call("create_project", R"({"input":{"name":"p1"}})")).at("id").as_int64();
    auto p2 = ok_object(b.call("create_project", R"({"input":{"name":"p2"}})")).at("id").as_int64();
    b.call("update_project", cat(R"({"id":)", p1, R"(,"input":{"collection_id":)", gone, "}}"));
    b.call("update_project", cat(R"({"id":)", p2, R"(,"input":{"collection_id":)", kept, "}}"));
    // Gives the freed project a dependent row, to show that the deletion does not reach through
    // the project to its actions.
    auto action = insert_action(b, p1, "ready");
    // Backdated so that the check below can tell whether freeing a project rewrites its timestamp;
    // it must not.
    run_sql(b, "UPDATE projects SET updated_at = '2000-01-01 00:00:00'");

    // The second round deletes an id that is already gone and must give the same null answer, so
    // deletion can be repeated.
    for (int round = 0; round < 2; ++round) {
        auto r = b.call("delete_collection", cat(R"({"id":)", gone, "}"));
        ASSERT_TRUE(r.ok) << r;
        EXPECT_EQ(r.json, "null");
    }
    EXPECT_EQ(listed_names(b, "list_collections"), std::vector<std::string>{"kept"});
    auto list = b.call("list_projects").value();
    for (const auto& p : list.as_array()) {
        if (p.at("id") == p1) {
            EXPECT_TRUE(p.at("collection_id").is_null());
            EXPECT_EQ(p.at("name"), "p1");
            EXPECT_EQ(p.at("updated_at"), "2000-01-01 00:00:00");
        }
        if (p.at("id") == p2) {
            EXPECT_EQ(p.at("collection_id"), kept);
        }
    }
    // Reads the row itself rather than a command's view of it. A missing row yields 0, which does
    // not match the project's id.
    auto project_of_action = with_connection(b.state(), [&](sqlite::Connection& c) {
        return sqlite::query_row(c, "SELECT project_id FROM actions WHERE id = ?1",
                                 sqlite::column<std::int64_t>(0), action);
    });
    EXPECT_EQ(project_of_action.value_or(0), p1);
}

// Items may be objects or `[id, sort_order]` pairs, even mixed in one list, and an unknown id such
// as 404 is passed over. Here `a` gets 2 and `z` gets 1, which reverses the order of their names.
TEST(Collections, ReorderAppliesEveryItemOrNone) {
    Backend b;
    auto a = create(b, R"({"name":"a"})");
    auto z = create(b, R"({"name":"z"})");
    auto r = b.call("reorder_collections", cat(R"({"items":[{"id":)", a, R"(,"sort_order":2},[)", z,
                                               R"(,1],{"id":404,"sort_order":0}]})"));
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    EXPECT_EQ(listed_names(b, "list_collections"), (std::vector<std::string>{"z", "a"}));

    // The trigger refuses only updates of `a`, which comes second in the next call, so the update
    // of `z` has already run when the failure strikes.
    run_sql(b, cat("CREATE TRIGGER refuse BEFORE UPDATE ON project_collections WHEN NEW.id = ", a,
                   " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    r = b.call("reorder_collections", cat(R"({"items":[[)", z, ",9],[", a, ",0]]}"));
    EXPECT_EQ(r.error(), "Database error: refused");
    // Shows the rollback: had `z` kept its 9 while `a` stayed at 2, the list would read a, z.
    EXPECT_EQ(listed_names(b, "list_collections"), (std::vector<std::string>{"z", "a"}));
}

TEST(Collections, StatisticsCountProjectsAndTheirActionsByStatus) {
    Backend b;
    auto c = create(b, R"({"name":"c"})");
    auto other = create(b, R"({"name":"other"})");
    // Creates a project and then moves it into the collection with an update, returning its id for
    // the actions below.
    auto project = [&](const char* name, std::int64_t collection) {
        auto id = ok_object(b.call("create_project", cat(R"({"input":{"name":")", name, R"("}})")))
                      .at("id")
                      .as_int64();
        b.call("update_project",
               cat(R"({"id":)", id, R"(,"input":{"collection_id":)", collection, "}}"));
        return id;
    };
    auto p1 = project("p1", c);
    auto archived = project("archived", c);
    // An archived project still counts, and so do its actions.
    b.call("archive_project", cat(R"({"id":)", archived, R"(,"archived":true})"));
    auto outside = project("outside", other);
    // The seeded Inbox counts like any project once it is placed in the collection.
    b.call("update_project", cat(R"({"id":1,"input":{"collection_id":)", c, "}}"));

    auto parent = insert_action(b, p1, "waiting");
    insert_action(b, p1, "done", parent);  // subtasks carry their own project
    insert_action(b, archived, "ready");
    insert_action(b, archived, "ready");
    insert_action(b, 1, "dropped");
    insert_action(b, outside, "doing");
    insert_action(b, std::nullopt, "inbox");

    auto r = b.call("get_collection_stats", cat(R"({"collectionId":)", c, "}"));
    ASSERT_TRUE(r.ok) << r;
    // The three projects are p1, the archived one and the Inbox. Their actions give waiting 1 and
    // done 1 from p1, ready 2 from the archived project and dropped 1 from the Inbox. The `doing`
    // action sits in the other collection and the `inbox` one has no project, so both stay at
    // zero.
    EXPECT_EQ(r.json,
              R"({"project_count":3,"action_stats":{"inbox":0,"ready":2,"doing":0,"waiting":1,)"
              R"("blocked":0,"done":1,"dropped":1}})");

    const char* zeros =
        R"({"project_count":0,"action_stats":{"inbox":0,"ready":0,"doing":0,"waiting":0,)"
        R"("blocked":0,"done":0,"dropped":0}})";
    // An unknown collection is not an error: it gets the full set of zero counts, with no status
    // left out.
    EXPECT_EQ(b.call("get_collection_stats", R"({"collectionId":12345})").json, zeros);
    // Deleting the collection frees its projects, so their actions no longer count.
    b.call("delete_collection", cat(R"({"id":)", c, "}"));
    EXPECT_EQ(b.call("get_collection_stats", cat(R"({"collectionId":)", c, "}")).json, zeros);
}

}  // namespace
}  // namespace kelmora
