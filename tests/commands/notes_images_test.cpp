// Notes images: files in the images folder and their rows, through the dispatch table.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "actions_support.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// Gives each test one action to attach images to, plus helpers that upload, read files back and
// count them. Files and rows are checked separately, because the commands have to keep the two in
// step.
class NotesImagesTest : public testing::ActionsTest {
  protected:
    std::int64_t id = 0;
    void SetUp() override { id = create(R"({"title":"t"})"); }
    fs::path images() const { return b.data_dir() / "images"; }

    // `rest` holds the remaining members as raw JSON without braces. A reply that is not an object
    // becomes an empty one, so reading a key from it throws.
    json::object upload(const std::string& rest) {
        auto v = ok("upload_action_notes_image",
                    "{\"actionId\":" + std::to_string(id) + "," + rest + "}");
        return v.is_object() ? v.as_object() : json::object();
    }
    // Binary mode matters: the uploads contain bytes that text mode could alter on some platforms.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t files() const {
        return fs::exists(images())
                   ? static_cast<std::size_t>(std::distance(fs::directory_iterator(images()), {}))
                   : 0;
    }
};

TEST_F(NotesImagesTest, UploadWritesTheBytesThenTheRow) {
    auto img = upload(R"("imageData":[137,80,78,71,0,255],"originalName":"Shot.JPG")");
    std::string name(img.at("file_name").as_string());
    // A stored name is 36 characters plus the extension of the original name, whose case is kept:
    // `Shot.JPG` gives `.JPG`, four more characters. The rest of the original name survives only
    // in the row.
    EXPECT_EQ(name.size(), 36u + 4u);
    EXPECT_EQ(name.substr(36), ".JPG");
    EXPECT_EQ(img.at("action_id"), id);
    EXPECT_EQ(img.at("original_name"), "Shot.JPG");
    EXPECT_EQ(img.at("created_at").as_string().size(), 19u);
    // The length 6 is given because the literal contains a zero byte, at which a plain C string
    // would end after four.
    EXPECT_EQ(read(images() / name), std::string("\x89PNG\0\xff", 6));

    // Without an original name the extension falls back to `.png`. An empty array is a valid
    // upload and gives a file of zero bytes.
    auto plain = upload(R"("imageData":[],"originalName":null)");
    std::string plain_name(plain.at("file_name").as_string());
    EXPECT_EQ(plain_name.substr(36), ".png");
    EXPECT_TRUE(plain.at("original_name").is_null());
    EXPECT_EQ(fs::file_size(images() / plain_name), 0u);

    // Leaves `originalName` out altogether, which is accepted just like null.
    auto keys = upload(R"("imageData":[1])");
    std::vector<std::string> order;
    for (const auto& kv : keys) order.emplace_back(kv.key());
    EXPECT_EQ(order, (std::vector<std::string>{"id", "action_id", "file_name", "original_name",
                                               "created_at"}));
}

TEST_F(NotesImagesTest, ListIsOldestFirstAndEmptyForUnknownActions) {
    auto first = upload(R"("imageData":[1])").at("id").as_int64();
    auto second = upload(R"("imageData":[2])").at("id").as_int64();
    // Gives the first upload the later date, so that ordering by id and ordering by time disagree
    // and only the latter passes.
    sql("UPDATE action_notes_images SET created_at = '2024-01-02 00:00:00' WHERE id = " +
        std::to_string(first));
    sql("UPDATE action_notes_images SET created_at = '2024-01-01 00:00:00' WHERE id = " +
        std::to_string(second));
    auto list =
        ok("get_action_notes_images", "{\"actionId\":" + std::to_string(id) + "}").as_array();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].at("id"), second);
    EXPECT_EQ(list[1].at("id"), first);
    // An action that does not exist gives an empty list, not an error.
    EXPECT_EQ(b.call("get_action_notes_images", R"({"actionId":999})").json, "[]");
}

TEST_F(NotesImagesTest, UploadForAMissingActionLeavesNoFileAndNoRow) {
    auto r = b.call("upload_action_notes_image", R"({"actionId":999,"imageData":[1,2]})");
    // The refusal comes from the database's foreign key rather than from a lookup beforehand, so
    // the bytes may already be on disk when it arrives and have to be removed again.
    EXPECT_EQ(r.error(), "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(files(), 0u) << "the file goes when its row cannot be written";
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_notes_images"), 0);
}

TEST_F(NotesImagesTest, UploadDecodingErrorsWriteNothing) {
    // The bad element follows a good one, so decoding must finish before anything is written: no
    // file with the single byte 1 may appear.
    auto r = b.call("upload_action_notes_image",
                    "{\"actionId\":" + std::to_string(id) + R"(,"imageData":[1,256]})");
    EXPECT_EQ(r.error(),
              "invalid args `imageData` for command `upload_action_notes_image`: invalid value: "
              "integer `256`, "
              "expected u8");
    r = b.call("upload_action_notes_image", "{\"actionId\":" + std::to_string(id) + "}");
    EXPECT_EQ(r.error(),
              "invalid args `imageData` for command `upload_action_notes_image`: command "
              "upload_action_notes_image "
              "missing required key imageData");
    EXPECT_EQ(files(), 0u);
}

TEST_F(NotesImagesTest, DeleteRemovesFileAndRowIndependently) {
    auto img = upload(R"("imageData":[1],"originalName":"a.png")");
    std::string name(img.at("file_name").as_string());
    auto row = std::to_string(img.at("id").as_int64());
    // Takes the row id and the file name separately, so a test can pair an existing one with a
    // missing one.
    auto del = [&](const std::string& row_id, const std::string& file) {
        json::object args{{"id", std::stoll(row_id)}, {"fileName", file}};
        return b.call_value("delete_action_notes_image", args);
    };
    EXPECT_EQ(del(row, name).json, "null");
    EXPECT_FALSE(fs::exists(images() / name));
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_notes_images"), 0);

    // The file is already gone: the row still goes.
    auto again = upload(R"("imageData":[1])");
    // Removes the file behind the command's back; a missing file must not keep the row alive.
    fs::remove(images() / std::string(again.at("file_name").as_string()));
    EXPECT_TRUE(del(std::to_string(again.at("id").as_int64()),
                    std::string(again.at("file_name").as_string()))
                    .ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_notes_images"), 0);

    // No such row: the named file is removed all the same.
    std::ofstream(images() / "stray.png") << "x";
    EXPECT_TRUE(del("999", "stray.png").ok);
    EXPECT_FALSE(fs::exists(images() / "stray.png"));
}

TEST_F(NotesImagesTest, DeleteRefusesNamesThatAreNotBareFileNames) {
    auto img = upload(R"("imageData":[1])");
    auto row = img.at("id").as_int64();
    // A file just outside the images folder, which `../kelmora.keep` would reach if the name were
    // simply joined to the folder's path.
    std::ofstream(b.data_dir() / "kelmora.keep") << "x";
    // An empty name and `.` would stand for the images folder itself and `..` for its parent; the
    // others hold a separator, a colon or a zero byte. The last two are built with explicit
    // lengths, as the zero would otherwise cut `a\0b` down to a plain `a`.
    const std::string names[] = {"",
                                 ".",
                                 "..",
                                 "../kelmora.keep",
                                 "a/b",
                                 "a\\b",
                                 "c:x",
                                 std::string("a\0b", 3),
                                 std::string("\0", 1)};
    for (const auto& name : names) {
        json::object args{{"id", row}, {"fileName", name}};
        auto r = b.call_value("delete_action_notes_image", args);
        EXPECT_FALSE(r.ok) << name;
        // `rfind` with start 0 is a prefix test: the kind of error is fixed, while the rest of the
        // text is left open.
        EXPECT_EQ(r.error().rfind("Invalid input: ", 0), 0u) << r;
    }
    EXPECT_TRUE(fs::exists(images()));
    EXPECT_TRUE(fs::exists(b.data_dir() / "kelmora.keep"));
    // The real image and its row remain, although each call named a valid row id: the name is
    // refused before the row is deleted.
    EXPECT_EQ(files(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_notes_images"), 1);
}

TEST_F(NotesImagesTest, DeletingTheActionRemovesRowsThenFiles) {
    auto img = upload(R"("imageData":[1])");
    ASSERT_TRUE(b.call("delete_action", "{\"id\":" + std::to_string(id) + "}").ok);
    // The action's image rows go with it, and the file must follow, or it would stay on disk with
    // no row naming it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_notes_images"), 0);
    EXPECT_FALSE(fs::exists(images() / std::string(img.at("file_name").as_string())));
}

TEST_F(NotesImagesTest, APoisonedLockFailsAndLeavesTheFiles) {
    auto img = upload(R"("imageData":[1])");
    // Poisons the lock on purpose: the guard is destroyed while the exception unwinds, which marks
    // the lock as failed. The exception is swallowed here, and later commands find the lock in
    // that state.
    try {
        auto guard = b.state().db.lock();
        throw std::runtime_error("a holder fails");
    } catch (const std::runtime_error&) {
    }
    const std::string poisoned = "Lock error: poisoned lock: another task failed inside";
    auto r = b.call("upload_action_notes_image",
                    "{\"actionId\":" + std::to_string(id) + R"(,"imageData":[2]})");
    EXPECT_EQ(r.error(), poisoned);
    // One file is the image uploaded before the lock was poisoned.
    EXPECT_EQ(files(), 1u);  // the new file went with its row
    json::object args{{"id", img.at("id")}, {"fileName", img.at("file_name")}};
    EXPECT_EQ(b.call_value("delete_action_notes_image", args).error(), poisoned);
    EXPECT_EQ(files(), 1u);  // the row could not go, so its file stays
    // Reads need the same lock, so they report the same error instead of answering with an empty
    // list.
    for (const char* command : {"list_actions", "list_all_subtasks"})
        EXPECT_EQ(b.call(command).error(), poisoned);
    EXPECT_EQ(b.call("get_action_notes_images", R"({"actionId":1})").error(), poisoned);
}

}  // namespace
}  // namespace kelmora
