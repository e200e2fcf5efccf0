/*
 * Exercises the project commands through their JSON interface: creating, updating, listing,
 * archiving and reordering, along with the exact texts of their errors. Each test starts a fresh
 * Backend whose database already holds one row, the Inbox with id 1 and sort order -1, and the
 * expected ids and lists count on it. Arguments are put together as JSON text, so a test can send
 * absent keys, nulls, wrong types or the array form of a struct. Old time stamps and odd column
 * values are written straight to the tables with run_sql, and the commands are then checked
 * against them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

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

// The input goes into the arguments unquoted, so it must be a complete JSON value. On failure an
// empty object comes back, and a later at() on it throws, which ends the test there.
json::object create(Backend& b, const char* input) {
    auto r = b.call("create_project", cat(R"({"input":)", input, "}"));
    EXPECT_TRUE(r.ok) << r;
    return r.ok ? r.value().as_object() : json::object{};
}

// Answers the row as it stands after the update. With "{}" nothing is written, so the call also
// serves to read a project back by its id.
json::object update(Backend& b, std::int64_t id, std::string_view input) {
    auto r = b.call("update_project", cat(R"({"id":)", id, R"(,"input":)", input, "}"));
    EXPECT_TRUE(r.ok) << input << ": " << r;
    return r.ok ? r.value().as_object() : json::object{};
}

TEST(Projects, CreateGivesTheNewProjectsDefaults) {
    Backend b;
    auto p = create(b, R"({"name":"Garden","color":"#fff","description":""})");
    // The parsed object keeps its keys in the order of the text, so the comparison fixes the order
    // of the fields as well as their names.
    std::vector<std::string> keys;
    for (const auto& kv : p) keys.emplace_back(kv.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "name", "project_type", "status", "color", "icon",
                                        "sort_order", "is_archived", "description", "goal",
                                        "deadline", "collection_id", "created_at", "updated_at"}));
    EXPECT_EQ(p.at("id"), 2);
    EXPECT_EQ(p.at("project_type"), "active");
    EXPECT_EQ(p.at("status"), "active");
    EXPECT_EQ(p.at("color"), "#fff");
    EXPECT_EQ(p.at("sort_order"), 0);
    EXPECT_EQ(p.at("is_archived"), false);
    EXPECT_EQ(p.at("description"), "");  // only the update turns the empty text into NULL
    EXPECT_TRUE(p.at("icon").is_null());
    EXPECT_TRUE(p.at("collection_id").is_null());
    EXPECT_EQ(p.at("created_at").as_string().size(), 19u);

    // A status given at creation is stored, but the archive flag keeps its default.
    auto archived = create(b, R"({"name":"Old","status":"archived"})");
    EXPECT_EQ(archived.at("status"), "archived");
    // Status and flag can thus disagree on a new row, and whoever needs to know whether a project
    // is archived cannot go by the flag alone.
    EXPECT_EQ(archived.at("is_archived"), false);
    EXPECT_EQ(archived.at("project_type"), "active");
}

TEST(Projects, CreateDecodingErrors) {
    Backend b;
    // Here args is the whole argument object, while error is only the part after the prefix added
    // below. Status names are matched with their case, so "Active" is unknown. The array form
    // wants seven elements, and too few and too many have different messages.
    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {R"({"input":{}})", "missing field `name`"},
        {R"({"input":{"name":null}})", "invalid type: null, expected a string"},
        {R"({"input":{"name":"a","status":"Active"}})",
         "unknown variant `Active`, expected one of `pending`, `active`, `on_hold`, `completed`, "
         "`archived`"},
        {R"({"input":["a"]})",
         "invalid length 1, expected struct CreateProjectInput with 7 elements"},
        {R"({"input":["a",null,null,null,null,null,null,null]})",
         "invalid length 8, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        auto r = b.call("create_project", c.args);
        EXPECT_FALSE(r.ok) << c.args;
        EXPECT_EQ(r.error(), cat("invalid args `input` for command `create_project`: ", c.error));
    }
    // The array form with every field works.
    auto r =
        b.call("create_project", R"({"input":["Arr","on_hold",null,"x",null,null,"2025-01-01"]})");
    // The elements count by position: the name is first, the status second and the deadline
    // seventh, with null for a field left out.
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().at("status"), "on_hold");
    EXPECT_EQ(r.value().at("deadline"), "2025-01-01");
}

TEST(Projects, ListOrdersBySortOrderThenNameAndFiltersArchived) {
    Backend b;
    create(b, R"({"name":"beta"})");
    create(b, R"({"name":"Beta"})");
    create(b, R"({"name":"alpha","status":"archived"})");
    auto on_hold = create(b, R"({"name":"held"})");
    // The sort orders are now -5 for held, -1 for the Inbox and 0 for the rest, so names decide
    // only among the last three.
    update(b, on_hold.at("id").as_int64(), R"({"status":"on_hold","sort_order":-5})");

    // alpha is absent because of its status: creation left its is_archived false, so the filter
    // cannot be reading the flag alone. A project on hold stays listed.
    const std::vector<std::string> active = {"held", "Inbox", "Beta", "beta"};
    for (const char* args : {"{}", R"({"includeArchived":null})", R"({"includeArchived":false})"})
        EXPECT_EQ(listed_names(b, "list_projects", args), active) << args;
    // Names tie-break in byte order: every upper-case letter before any lower-case one.
    EXPECT_EQ(listed_names(b, "list_projects", R"({"includeArchived":true})"),
              (std::vector<std::string>{"held", "Inbox", "Beta", "alpha", "beta"}));

    auto r = b.call("list_projects", R"({"includeArchived":"yes"})");
    EXPECT_EQ(r.error(),
              "invalid args `includeArchived` for command `list_projects`: invalid type: string "
              "\"yes\", expected a boolean");
}

TEST(Projects, ColumnTextsAreReadLeniently) {
    Backend b;
    // These rows need a NULL, a wrongly cased and an unknown status, which create_project would
    // not store.
    run_sql(
        b,
        "INSERT INTO projects (name, project_type, status) VALUES ('n', 'someday', NULL);"
        "INSERT INTO projects (name, project_type, status) VALUES ('c', 'reference', 'Completed');"
        "INSERT INTO projects (name, project_type, status) VALUES ('h', 'active', 'on_hold');"
        "INSERT INTO projects (name, project_type, status, is_archived) VALUES ('x', 'inbox', "
        "'junk', 7)");
    auto r = b.call("list_projects", R"({"includeArchived":true})");
    ASSERT_TRUE(r.ok) << r;
    // Keyed by name, so the checks do not depend on the list order. A name that was not listed
    // would read as empty strings and false, and fail its comparison.
    std::map<std::string, std::tuple<std::string, std::string, bool>> got;
    auto list = r.value();
    for (const auto& p : list.as_array())
        got[std::string(p.at("name").as_string())] = {std::string(p.at("project_type").as_string()),
                                                      std::string(p.at("status").as_string()),
                                                      p.at("is_archived").as_bool()};
    // An unknown project_type comes through as written, but a status outside the known names reads
    // as active; "Completed" misses by its capital letter.
    EXPECT_EQ(got["n"], std::make_tuple("someday", "active", false));
    EXPECT_EQ(got["c"], std::make_tuple("reference", "active", false));
    EXPECT_EQ(got["h"], std::make_tuple("active", "on_hold", false));
    EXPECT_EQ(got["x"], std::make_tuple("inbox", "active", true));
    // A NULL status reads as active but fails the "not archived" filter.
    auto names = listed_names(b, "list_projects");
    EXPECT_EQ(std::count(names.begin(), names.end(), "n"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "c"), 1);

    // A value of another storage type is read leniently; the list stands.
    run_sql(b, "INSERT INTO projects (name, sort_order, is_archived) VALUES ('odd', 'text', 'yes')");
    run_sql(b, "INSERT INTO projects (name, sort_order) VALUES ('big', 1099511627776)");
    auto listed = b.call("list_projects", R"({"includeArchived":true})");
    ASSERT_TRUE(listed.ok) << listed;
    std::map<std::string, std::pair<std::int64_t, bool>> odd;
    auto all = listed.value();
    for (const auto& p : all.as_array())
        odd[std::string(p.at("name").as_string())] = {p.at("sort_order").as_int64(),
                                                      p.at("is_archived").as_bool()};
    EXPECT_EQ(odd["odd"], std::make_pair(std::int64_t{0}, false));
    // 1099511627776 is 2^40 and is clamped to the largest 32-bit value; keeping just its low 32
    // bits would have given 0.
    EXPECT_EQ(odd["big"], std::make_pair(std::int64_t{2147483647}, false));
}

TEST(Projects, UpdateRules) {
    Backend b;
    auto made = create(b, R"({"name":"P","color":"red","icon":"🌱","description":"d","goal":"g",
                              "deadline":"2025-02-01"})");
    auto id = made.at("id").as_int64();
    // Stamps are exact to the second only, so an update right after the creation could carry the
    // same text. With an old stamp in place, a write shows.
    run_sql(b, "UPDATE projects SET updated_at = '2000-01-01 00:00:00'");

    // Nothing given: no statement, old stamp.
    auto same = update(b, id, "{}");
    EXPECT_EQ(same.at("updated_at"), "2000-01-01 00:00:00");
    // For these keys null counts as not given, and the unknown key is ignored, so again there is
    // nothing to write.
    same = update(b, id, R"({"name":null,"icon":null,"status":null,"unknown":1})");
    EXPECT_EQ(same.at("updated_at"), "2000-01-01 00:00:00");
    EXPECT_EQ(same.at("icon"), "🌱");

    // The empty text clears description, goal and deadline, and is stored for the others.
    auto p = update(b, id,
                    R"({"description":"","goal":"","deadline":"","color":"","icon":"","name":""})");
    EXPECT_TRUE(p.at("description").is_null());
    EXPECT_TRUE(p.at("goal").is_null());
    EXPECT_TRUE(p.at("deadline").is_null());
    EXPECT_EQ(p.at("color"), "");
    EXPECT_EQ(p.at("icon"), "");
    EXPECT_EQ(p.at("name"), "");
    EXPECT_NE(p.at("updated_at"), "2000-01-01 00:00:00");

    // The archive flag follows every status written.
    struct {
        const char* status;
        bool archived;
    } statuses[] = {{"archived", true},
                    {"on_hold", false},
                    {"archived", true},
                    {"completed", false},
                    {"pending", false}};
    // archived alternates with other statuses, so the flag has to be both set and cleared; from
    // completed to pending it has to stay false.
    for (const auto& s : statuses) {
        p = update(b, id, cat(R"({"status":")", s.status, R"("})"));
        EXPECT_EQ(p.at("status"), s.status);
        EXPECT_EQ(p.at("is_archived"), s.archived) << s.status;
    }

    p = update(b, id, R"({"sort_order":-7,"goal":"new"})");
    EXPECT_EQ(p.at("sort_order"), -7);
    EXPECT_EQ(p.at("goal"), "new");
}

TEST(Projects, UpdateCollectionIdAbsentKeepsNullClearsNumberMoves) {
    Backend b;
    auto c1 =
        b.call("create_collection", R"({"input":{"name":"one"}})").value().at("id").as_int64();
    auto c2 =
        b.call("create_collection", R"({"input":{"name":"two"}})").value().at("id").as_int64();
    auto id = create(b, R"({"name":"P"})").at("id").as_int64();

    // The steps build on each other: the project starts without a collection, moves to c1, and
    // must still be in c1 after an update that names only another field.
    EXPECT_EQ(update(b, id, cat(R"({"collection_id":)", c1, "}")).at("collection_id"), c1);
    EXPECT_EQ(update(b, id, R"({"name":"Q"})").at("collection_id"), c1);
    EXPECT_EQ(update(b, id, cat(R"({"collection_id":)", c2, "}")).at("collection_id"), c2);
    EXPECT_TRUE(update(b, id, R"({"collection_id":null})").at("collection_id").is_null());
    // Array form: the ninth element carries the same three states.
    EXPECT_EQ(update(b, id, cat("[null,null,null,null,null,null,null,null,", c1, "]"))
                  .at("collection_id"),
              c1);
    // The ninth null clears the collection, while the eight before it leave their fields as they
    // are.
    EXPECT_TRUE(update(b, id, "[null,null,null,null,null,null,null,null,null]")
                    .at("collection_id")
                    .is_null());

    // A collection that does not exist is refused by the foreign key; nothing changes.
    auto r = b.call("update_project",
                    cat(R"({"id":)", id, R"(,"input":{"name":"Z","collection_id":999}})"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), "Database error: FOREIGN KEY constraint failed");
    // The name became Q further up. This empty update only reads the row; had the name been kept
    // when the foreign key refused the collection, it would be Z.
    EXPECT_EQ(update(b, id, "{}").at("name"), "Q");
}

TEST(Projects, UpdateAndArchiveErrors) {
    Backend b;
    // A fresh database has no id 42, and that is reported even when the update has nothing to
    // write. The decoding cases use id 1, the Inbox, so the row exists and the arguments alone
    // cause the error. 3000000000 lies above 2147483647, the largest i32. The array form has nine
    // elements here against seven for create_project, and archived has no default, unlike
    // includeArchived in list_projects.
    const testing::ErrorCase cases[] = {
        {"update_project", R"({"id":42,"input":{"name":"x"}})",
         "Database error: Query returned no rows"},
        {"update_project", R"({"id":42,"input":{}})", "Database error: Query returned no rows"},
        {"archive_project", R"({"id":42,"archived":true})",
         "Database error: Query returned no rows"},
        {"update_project", R"({"id":1,"input":{"sort_order":3000000000}})",
         "invalid args `input` for command `update_project`: invalid value: integer `3000000000`, "
         "expected i32"},
        {"update_project", R"({"id":1,"input":{"collection_id":"3"}})",
         "invalid args `input` for command `update_project`: invalid type: string \"3\", expected "
         "i64"},
        {"update_project", R"({"id":1,"input":[null]})",
         "invalid args `input` for command `update_project`: invalid length 1, expected struct "
         "UpdateProjectInput with 9 elements"},
        {"archive_project", R"({"id":1})",
         "invalid args `archived` for command `archive_project`: command archive_project missing "
         "required key archived"},
        {"archive_project", R"({"id":1,"archived":null})",
         "invalid args `archived` for command `archive_project`: invalid type: null, expected a "
         "boolean"},
    };
    testing::expect_errors(b, cases);
}

TEST(Projects, ArchiveSetsArchivedAndUnarchiveAlwaysRestoresActive) {
    Backend b;
    auto id = create(b, R"({"name":"P","status":"completed"})").at("id").as_int64();
    // The deduced return type is a plain json::object, so the caller gets its own copy and not a
    // reference into a reply that ends with the lambda.
    auto call = [&](bool archived) {
        auto r = b.call("archive_project",
                        cat(R"({"id":)", id, R"(,"archived":)", archived ? "true" : "false", "}"));
        EXPECT_TRUE(r.ok) << r;
        return r.value().as_object();
    };
    // Unarchiving a project that was not archived still writes active, so completed is lost: the
    // earlier status is not brought back.
    auto p = call(false);
    EXPECT_EQ(p.at("status"), "active");
    EXPECT_EQ(p.at("is_archived"), false);
    run_sql(b, "UPDATE projects SET updated_at = '2000-01-01 00:00:00'");
    p = call(true);
    EXPECT_EQ(p.at("status"), "archived");
    EXPECT_EQ(p.at("is_archived"), true);
    EXPECT_NE(p.at("updated_at"), "2000-01-01 00:00:00");
    EXPECT_EQ(listed_names(b, "list_projects"), std::vector<std::string>{"Inbox"});
    update(b, id, R"({"status":"on_hold"})");
    p = call(false);
    EXPECT_EQ(p.at("status"), "active");
}

TEST(Projects, ReorderAppliesEveryItemOrNone) {
    Backend b;
    // Both projects start at sort order 0, where the name decides, so the list would read Inbox,
    // a, c.
    auto a = create(b, R"({"name":"a"})").at("id").as_int64();
    auto c = create(b, R"({"name":"c"})").at("id").as_int64();
    // Objects and two-element arrays mix; an unknown id is skipped; a repeated id: the later wins.
    auto r = b.call("reorder_projects", cat(R"({"items":[{"id":)", a, R"(,"sort_order":9},[)", c,
                                            R"(,1],{"id":777,"sort_order":0},[)", a, ",5]]}"));
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    // c at 1 sorts after the Inbox at -1 and now before a, the reverse of the order by name, so
    // the new values were stored.
    EXPECT_EQ(listed_names(b, "list_projects"), (std::vector<std::string>{"Inbox", "c", "a"}));
    EXPECT_TRUE(b.call("reorder_projects", R"({"items":[]})").ok);

    // A failing statement rolls the whole list back.
    run_sql(b, cat("CREATE TRIGGER refuse BEFORE UPDATE ON projects WHEN NEW.id = ", c,
                   " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The item for a comes first and the trigger does not refuse it, so its -10 may be written by
    // the time c fails. RAISE(ABORT) by itself undoes only the statement that hit it; undoing a as
    // well takes a rollback of the transaction.
    r = b.call("reorder_projects", cat(R"({"items":[[)", a, ",-10],[", c, ",-20]]}"));
    EXPECT_EQ(r.error(), "Database error: refused");
    // Had a kept its -10, it would stand ahead of the Inbox at -1.
    EXPECT_EQ(listed_names(b, "list_projects"), (std::vector<std::string>{"Inbox", "c", "a"}));
}

TEST(Projects, ReorderItemDecodingErrors) {
    Backend b;
    // Each text is sent as the value of items. When both keys are missing, id is the one reported,
    // and the last case shows that even a single item has to be wrapped in an array.
    struct Case {
        const char* items;
        const char* cause;
    } cases[] = {
        {R"([{"sort_order":1}])", "missing field `id`"},
        {R"([{}])", "missing field `id`"},
        {R"([{"id":1}])", "missing field `sort_order`"},
        {R"([{"id":1,"sort_order":3000000000}])",
         "invalid value: integer `3000000000`, expected i32"},
        {R"([[1]])", "invalid length 1, expected struct ReorderProjectInput with 2 elements"},
        {R"([[1,2,3]])", "invalid length 3, expected fewer elements in array"},
        {R"([5])", "invalid type: integer `5`, expected struct ReorderProjectInput"},
        {R"({"id":1})", "invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases) {
        auto r = b.call("reorder_projects", cat(R"({"items":)", c.items, "}"));
        EXPECT_EQ(r.error(), cat("invalid args `items` for command `reorder_projects`: ", c.cause))
            << c.items;
    }
    // The array form of an item means (id, sort_order).
    ASSERT_TRUE(b.call("reorder_projects", R"({"items":[[1,2]]})").ok);
    // The Inbox, id 1, is the only row and goes from -1 to 2. Read the other way round, the pair
    // would mean id 2, match no row and leave -1.
    EXPECT_EQ(b.call("list_projects").value().at(0).at("sort_order"), 2);
}

TEST(Projects, SeededInboxIsAnOrdinaryRowLeftAlone) {
    Backend b;
    auto other = create(b, R"({"name":"Other"})").at("id").as_int64();
    // An update, reorder or archive that reached beyond its id would show in the Inbox fields
    // checked below, for example as blue or as 4.
    update(b, other, R"({"status":"archived","color":"blue"})");
    b.call("reorder_projects", cat(R"({"items":[[)", other, ",4]]}"));
    // Without this step the other project would still be archived, and the default list would hold
    // one row instead of two.
    b.call("archive_project", cat(R"({"id":)", other, R"(,"archived":false})"));

    auto list = b.call("list_projects").value().as_array();
    ASSERT_EQ(list.size(), 2u);
    // The Inbox comes first because -1 sorts before 4. This reference points into list, which has
    // to stay alive for the checks below.
    const auto& inbox = list.at(0).as_object();
    EXPECT_EQ(inbox.at("id"), 1);
    EXPECT_EQ(inbox.at("name"), "Inbox");
    EXPECT_EQ(inbox.at("project_type"), "inbox");
    EXPECT_EQ(inbox.at("status"), "active");
    EXPECT_EQ(inbox.at("color"), "#6B7280");
    EXPECT_EQ(inbox.at("sort_order"), -1);
    EXPECT_EQ(inbox.at("is_archived"), false);
}

}  // namespace
}  // namespace kelmora
