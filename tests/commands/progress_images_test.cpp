/*
 * Checks that image files on disk and the rows that name them are kept in step. Images are
 * uploaded through the commands; the tests then look into the images folder of the data directory
 * and ask get_progress for the rows. On an upload the file is written before the row and removed
 * again if the row fails; when an entry or action is deleted, the rows go first and the files
 * after. A name that is not a bare one, from a caller or from a row, must not reach a file outside
 * the folder.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "sqlite/query.hpp"
#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::insert_action;

// Makes an action with one progress entry and answers the entry's id, or 0 if the answer is no
// object.
std::int64_t new_entry(Backend& b) {
    auto a = insert_action(b, "a");
    auto entry =
        testing::call_ok(b, "create_progress", {{"actionId", a}, {"input", {{"content", "c"}}}});
    return entry.is_object() ? entry.at("id").as_int64() : 0;
}

// Leaves originalName out of the arguments when it is null, so the default tests a missing key and
// not a null one.
boost::json::value upload(Backend& b, std::int64_t entry, boost::json::array bytes,
                          boost::json::value original_name = nullptr) {
    boost::json::object args{{"progressId", entry}, {"imageData", bytes}};
    if (!original_name.is_null())
        args["originalName"] = original_name;
    return testing::call_ok(b, "upload_progress_image", args);
}

// The stream is a temporary, so the file is written and closed when the statement ends. The folder
// must exist already.
void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

TEST(ProgressImages, UploadWritesTheBytesUnderANewName) {
    Backend b;
    auto entry = new_entry(b);
    // The suffix is what follows the last dot: archive.tar.gz gives .gz, and a name ending in a
    // dot gives a lone dot. A name without a dot is taken as a suffix whole, so README gives
    // .README, and no name at all gives .png.
    struct Case {
        boost::json::value original_name;
        std::string suffix;
    } cases[] = {
        {nullptr, ".png"},     {"Photo.JPG", ".JPG"}, {"archive.tar.gz", ".gz"},
        {"README", ".README"}, {"ends.", "."},        {"", "."},
    };
    // The form of a random UUID, version 4: 32 hex digits and 4 hyphens, the 36 characters split
    // off below.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> names;
    for (const auto& c : cases) {
        auto v = upload(b, entry, {104, 105, 0, 255}, c.original_name);
        std::string name(v.at("file_name").as_string());
        EXPECT_TRUE(std::regex_match(name.substr(0, 36), uuid)) << name;
        EXPECT_EQ(name.substr(36), c.suffix);
        EXPECT_EQ(v.at("original_name"), c.original_name);
        EXPECT_EQ(v.at("progress_id"), entry);
        // The length is given because the zero byte would otherwise end the text after two
        // characters.
        EXPECT_EQ(testing::file_text(b.data_dir() / "images" / name), std::string("hi\0\xff", 4));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(cases));  // the same bytes and name never share a file

    auto empty = upload(b, entry, {});
    EXPECT_EQ(
        fs::file_size(b.data_dir() / "images" / std::string(empty.at("file_name").as_string())),
        0u);

    auto got = b.call_value("get_progress", {{"id", entry}}).value();
    EXPECT_EQ(got.at("images").as_array().size(), std::size(cases) + 1);
}

TEST(ProgressImages, UploadFailures) {
    Backend b;
    auto images = b.data_dir() / "images";
    // A byte out of range is a decoding error: nothing is written.
    auto bad = b.call("upload_progress_image", R"({"progressId":1,"imageData":[1,256]})");
    EXPECT_EQ(
        bad.error(),
        "invalid args `imageData` for command `upload_progress_image`: invalid value: integer "
        "`256`, expected u8");
    EXPECT_TRUE(!fs::exists(images) || fs::is_empty(images));

    // An extension that would name a folder never becomes a path.
    auto entry = new_entry(b);
    // What follows the last dot here is /b, which would put a slash into the file name.
    auto sneaky =
        b.call_value("upload_progress_image",
                     {{"progressId", entry}, {"imageData", {1}}, {"originalName", "x.a/../../b"}});
    EXPECT_FALSE(sneaky.ok);
    EXPECT_TRUE(sneaky.error().starts_with("Invalid input: ")) << sneaky;

    // A row for no entry fails on the foreign key; the written file goes with it.
    auto orphan = b.call("upload_progress_image", R"({"progressId":999,"imageData":[1]})");
    EXPECT_EQ(orphan.error(), "Database error: FOREIGN KEY constraint failed");
    // None of the three refused uploads may leave a file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(images), fs::directory_iterator()), 0);
}

TEST(ProgressImages, PathAndDeletionTakeOnlyBareNames) {
    Backend b;
    auto images = b.data_dir() / "images";
    // With the folder gone, the check below shows that asking for a path makes it, while the file
    // asked for need not exist.
    fs::remove_all(images);
    auto path = b.call("get_image_path", R"({"fileName":"nothing-here.png"})");
    ASSERT_TRUE(path.ok) << path;
    EXPECT_EQ(path.value().as_string(), (images / "nothing-here.png").string());
    EXPECT_TRUE(fs::is_directory(images));

    auto victim = b.data_dir() / "victim";
    touch(victim);
    // Joined to the folder, ../victim would name the file just made. The backslash and the colon
    // are refused too, though POSIX allows them in a file name. No image has id 1 here, so the
    // error can come from the name alone.
    for (const char* name : {"", ".", "..", "../victim", "a/b", "a\\b", "c:victim"}) {
        EXPECT_TRUE(b.call_value("get_image_path", {{"fileName", name}})
                        .error()
                        .starts_with("Invalid input: "))
            << name;
        auto r = b.call_value("delete_progress_image", {{"id", 1}, {"fileName", name}});
        EXPECT_TRUE(r.error().starts_with("Invalid input: ")) << name;
    }
    EXPECT_TRUE(fs::exists(victim));
}

TEST(ProgressImages, DeleteImageRemovesFileThenRow) {
    Backend b;
    auto entry = new_entry(b);
    auto first = upload(b, entry, {1});
    auto second = upload(b, entry, {2});
    auto images = b.data_dir() / "images";

    auto r = b.call_value("delete_progress_image",
                          {{"id", first.at("id")}, {"fileName", first.at("file_name")}});
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    EXPECT_FALSE(fs::exists(images / std::string(first.at("file_name").as_string())));

    // The file already gone: the row goes all the same.
    fs::remove(images / std::string(second.at("file_name").as_string()));
    ASSERT_TRUE(b.call_value("delete_progress_image",
                             {{"id", second.at("id")}, {"fileName", second.at("file_name")}})
                    .ok);
    EXPECT_EQ(b.call_value("get_progress", {{"id", entry}}).value().at("images"),
              boost::json::array());

    // No row with that id: the named file is removed and the answer is null.
    touch(images / "loose.png");
    EXPECT_EQ(b.call("delete_progress_image", R"({"id":999,"fileName":"loose.png"})").json, "null");
    EXPECT_FALSE(fs::exists(images / "loose.png"));
}

TEST(ProgressImages, DeleteProgressRemovesRowsThenFiles) {
    Backend b;
    auto entry = new_entry(b);
    auto kept_entry = new_entry(b);
    auto images = b.data_dir() / "images";
    auto a = std::string(upload(b, entry, {1}).at("file_name").as_string());
    auto gone = std::string(upload(b, entry, {2}).at("file_name").as_string());
    auto other = std::string(upload(b, kept_entry, {3}).at("file_name").as_string());
    // A file already missing must not fail the deletion of its entry.
    fs::remove(images / gone);
    // A stored name that is no bare name must not reach outside the folder.
    auto victim = b.data_dir() / "victim";
    touch(victim);
    // Inserted directly, since an upload makes its own name and could not store this one.
    testing::run_sql(
        b, "INSERT INTO progress_images (progress_id, file_name) VALUES (?1, '../victim')", entry);

    auto r = b.call_value("delete_progress", {{"id", entry}});
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    EXPECT_FALSE(fs::exists(images / a));
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_TRUE(fs::exists(images / other));
    EXPECT_EQ(b.call_value("get_progress", {{"id", entry}}).error(),
              "Database error: Query returned no rows");
    EXPECT_EQ(
        b.call_value("get_progress", {{"id", kept_entry}}).value().at("images").as_array().size(),
        1u);
    // Deleting an unknown entry is no error, unlike reading one.
    EXPECT_EQ(b.call("delete_progress", R"({"id":999})").json, "null");
}

TEST(ProgressImages, FailedDeleteProgressKeepsEntryAndFiles) {
    Backend b;
    auto entry = new_entry(b);
    auto name = std::string(upload(b, entry, {1}).at("file_name").as_string());
    // Makes the deletion of the entry fail inside SQLite, with RAISE supplying the message
    // expected below. Were the files removed before the rows, the entry would be left naming a
    // file that is gone. A TEMP trigger belongs to the connection that made it and is not stored
    // in the database file.
    testing::run_sql(b,
                     "CREATE TEMP TRIGGER refuse BEFORE DELETE ON action_progress "
                     "BEGIN SELECT RAISE(ABORT, 'deletion refused'); END");
    auto r = b.call_value("delete_progress", {{"id", entry}});
    EXPECT_EQ(r.error(), "Database error: deletion refused");
    EXPECT_TRUE(fs::exists(b.data_dir() / "images" / name));
    EXPECT_EQ(b.call_value("get_progress", {{"id", entry}}).value().at("images").as_array().size(),
              1u);
}

// The image files of a deleted action's progress and notes, its subtasks' too, go once their
// rows are gone; a file that cannot be removed stays and is logged, and a file another row still
// names stays.
TEST(ProgressImages, DeletingTheActionRemovesItsImageFiles) {
    Backend b;
    auto a = insert_action(b, "a");
    auto sub = insert_action(b, "sub", a);
    auto entry = [&](std::int64_t action) {
        return testing::call_ok(b, "create_progress",
                                {{"actionId", action}, {"input", {{"content", "c"}}}})
            .at("id")
            .as_int64();
    };
    auto name_of = [](const boost::json::value& v) { return std::string(v.at("file_name").as_string()); };
    // Of the five files, own, of_subtask and notes must go with the action, while stuck and shared
    // must stay, for different reasons.
    auto own = name_of(upload(b, entry(a), {1}));
    auto of_subtask = name_of(upload(b, entry(sub), {2}));
    auto notes = name_of(testing::call_ok(b, "upload_action_notes_image",
                                          {{"actionId", sub}, {"imageData", {3}}}));
    auto stuck = name_of(upload(b, entry(a), {4}));
    auto shared = name_of(upload(b, entry(a), {5}));
    auto keeper = insert_action(b, "keeper");
    // The keeper action is not deleted and its row is in another table, so the search for other
    // rows that name a file has to look beyond progress_images.
    testing::run_sql(b,
                     "INSERT INTO action_notes_images (action_id, file_name) VALUES (?1, ?2)",
                     keeper, shared);
    auto images = b.data_dir() / "images";
    // A folder in the file's place cannot be removed as a file.
    fs::remove(images / stuck);
    fs::create_directory(images / stuck);

    testing::LogCapture log;
    ASSERT_TRUE(b.call_value("delete_action", {{"id", a}}).ok);
    for (const auto& gone : {own, of_subtask, notes}) EXPECT_FALSE(fs::exists(images / gone)) << gone;
    EXPECT_TRUE(fs::exists(images / stuck));
    EXPECT_TRUE(fs::exists(images / shared));
    auto lines = log.messages("kelmora_lib::commands::images");
    // The one line is for stuck: a file kept because another row names it is not a failure to log.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Failed to remove image file " + stuck)) << lines[0];
    // The rows are gone even for the files that stayed.
    EXPECT_EQ(testing::query_value<std::int64_t>(b, "SELECT COUNT(*) FROM progress_images"), 0);
}

}  // namespace
}  // namespace kelmora
