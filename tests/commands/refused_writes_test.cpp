// Writes the disk refuses, on a small file system of the test's own: a refused save changes
// nothing, in memory, in its file or after a restart, and a refused upload leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "support/small_disk.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using testing::Backend;
using testing::SmallDisk;

// Gives each test its own disk and a backend whose data folder lies on it. The member order
// matters: data is built from disk.path(), and b, declared last, is destroyed first, while the
// disk below it still exists.
class RefusedWrites : public ::testing::Test {
  protected:
    // The backend is made here and not in a member initialiser, which would run before the disk
    // check.
    void SetUp() override {
        KELMORA_NEED_SMALL_DISK(disk);
        b = std::make_unique<Backend>(data);
    }
    // The old backend is destroyed before the new one opens the same folder. Assigning directly
    // would build the new one while the old one was still alive.
    void restart() {
        b.reset();
        b = std::make_unique<Backend>(data);
    }
    // The files of the data folder other than the database's own.
    std::vector<std::string> loose_files() const {
        std::vector<std::string> out;
        // The prefix also covers the files SQLite puts beside a database, such as kelmora.db-wal.
        // What remains is the store files and whatever a failed save left behind.
        for (const auto& name : testing::names_in(data))
            if (!name.starts_with("kelmora.db") && name != "images" && name != "logos")
                out.push_back(name);
        return out;
    }

    // 16 << 20 is 16777216 bytes, or 16 MiB.
    SmallDisk disk{std::uint64_t{16} << 20};
    fs::path data = disk.path() / "com.kelmora.app";
    std::unique_ptr<Backend> b;
};

// How the disk refuses, and how it takes writes again.
struct Refusal {
    // The name goes into the failure trace. Each refuse must be followed by its allow, because the
    // next refusal runs on the same disk and folder.
    const char* what;
    std::function<void(SmallDisk&, const fs::path& data)> refuse;
    std::function<void(SmallDisk&, const fs::path& data)> allow;
};

const Refusal kRefusals[] = {
    {"a full disk", [](SmallDisk& d, const fs::path&) { d.fill(); },
     [](SmallDisk& d, const fs::path&) { d.free_up(); }},
    {"a data folder that takes no new file",
     [](SmallDisk& d, const fs::path& data) { d.make_read_only(data); },
     [](SmallDisk& d, const fs::path& data) { d.make_writable(data); }},
};

TEST_F(RefusedWrites, ARefusedAiConfigSaveKeepsTheSavedSettingsEverywhere) {
    // The two hold the same settings: the command takes them wrapped in "config", the reply gives
    // them bare.
    const auto saved_args = R"({"config":{"apiUrl":"u1","apiKey":"k1","modelName":"m1"}})";
    const boost::json::value saved = {{"apiUrl", "u1"}, {"apiKey", "k1"}, {"modelName", "m1"}};
    ASSERT_TRUE(b->call("set_ai_config", saved_args).ok);
    auto file = data / "ai_config.json";
    const auto saved_text = testing::file_text(file);
    for (const auto& r : kRefusals) {
        SCOPED_TRACE(r.what);
        r.refuse(disk, data);
        auto refused = b->call("set_ai_config",
                               R"({"config":{"apiUrl":"u2","apiKey":"k2","modelName":"m2"}})");
        // Only the start is compared, since the cause that follows differs from one refusal to the
        // other.
        EXPECT_TRUE(refused.error().starts_with("Failed to save store: ")) << refused;
        // Read while writes are still refused, so the answer shows that the refused u2 values did
        // not stay in memory.
        EXPECT_EQ(b->call("get_ai_config").value(), saved);
        // Writes are allowed again before the exit, so that its save can succeed. Had u2 stayed in
        // memory, it would reach the file now and the text comparison would catch it.
        r.allow(disk, data);
        EXPECT_EQ(b->call("get_ai_config").value(), saved) << "once the disk takes writes again";
        // The save at exit writes what the store holds.
        b->app()->exit(0);
        EXPECT_EQ(testing::file_text(file), saved_text);
        // The settings file is the only loose one, so the refused save left no half-written or
        // temporary file beside it.
        EXPECT_EQ(loose_files(), std::vector<std::string>{"ai_config.json"});
        restart();
        EXPECT_EQ(b->call("get_ai_config").value(), saved);
    }
    // Nothing is stuck: the next change is saved.
    ASSERT_TRUE(
        b->call("set_ai_config", R"({"config":{"apiUrl":"u3","apiKey":"k3","modelName":"m3"}})")
            .ok);
    // After a restart the value can only come from the file, which proves that u3 was written and
    // not just held in memory.
    restart();
    EXPECT_EQ(b->call("get_ai_config").value().at("apiUrl"), "u3");
}

TEST_F(RefusedWrites, ARefusedSaveLeavesAnUnreadableStoreFileWhereItWas) {
    auto file = data / "ai_config.json";
    auto aside = data / "ai_config.json.broken";
    // The file is replaced behind the running backend, so a restart is needed before the backend
    // meets the bad text.
    std::ofstream(file, std::ios::binary) << "not json {";
    restart();
    const auto args = R"({"config":{"apiUrl":"u","apiKey":"k","modelName":"m"}})";
    disk.fill();
    // Setting the unreadable file aside must not happen ahead of a save that then fails, or the
    // bad text would be gone from its own place with nothing in its stead.
    EXPECT_FALSE(b->call("set_ai_config", args).ok);
    EXPECT_EQ(testing::file_text(file), "not json {");
    EXPECT_FALSE(fs::exists(aside));
    disk.free_up();
    // Kept aside by the first save that works.
    ASSERT_TRUE(b->call("set_ai_config", args).ok);
    EXPECT_EQ(testing::file_text(aside), "not json {");
    EXPECT_EQ(b->call("get_ai_config").value().at("apiUrl"), "u");
}

// The two commands that store an uploaded image, each given its owner row.
struct Upload {
    // The owner function creates the row the image belongs to and returns arguments that already
    // hold its id, because the key differs: actionId for one command, progressId for the other.
    // The table is where a stored upload would add its row.
    const char* command;
    std::function<boost::json::object(Backend&)> owner;
    const char* table;
};

const Upload kUploads[] = {
    {"upload_action_notes_image",
     [](Backend& b) {
         return boost::json::object{{"actionId", testing::insert_action(b, "a")}};
     },
     "action_notes_images"},
    {"upload_progress_image",
     [](Backend& b) {
         auto entry = testing::call_ok(
             b, "create_progress",
             {{"actionId", testing::insert_action(b, "a")}, {"input", {{"content", "c"}}}});
         return boost::json::object{{"progressId", entry.at("id")}};
     },
     "progress_images"},
};

TEST_F(RefusedWrites, ARefusedImageUploadLeavesNoFile) {
    auto images = data / "images";
    // Round brackets make 512 << 10, or 524288, elements of value 7, one per image byte. Braces
    // would make an array of just two numbers.
    boost::json::array bytes(std::size_t{512} << 10, 7);
    for (const auto& u : kUploads) {
        SCOPED_TRACE(u.command);
        // The owner row is written before the disk is filled, since it needs room itself.
        auto args = u.owner(*b);
        args["imageData"] = bytes;
        args["originalName"] = "shot.png";
        // None of it fits, then only a part of it: neither leaves a file.
        for (std::uint64_t left : {std::uint64_t{0}, std::uint64_t{128} << 10}) {
            SCOPED_TRACE(left);
            // The rounds leave 0 and then 131072 bytes free. The second is a quarter of the
            // 524288-byte image, so the write can begin but not finish.
            disk.fill(left);
            // Measured after filling, so an equal figure later means that the failed upload gave
            // back the space it took.
            auto before = disk.free_bytes();
            auto r = b->call_value(u.command, args);
            EXPECT_EQ(r.error(), "No space left on device") << r;
            EXPECT_EQ(testing::names_in(images), std::vector<std::string>{});
            EXPECT_EQ(disk.free_bytes(), before) << "a retry takes no more room";
            disk.free_up();
        }
        // Looking again after a restart shows that no file or row turns up late.
        restart();
        EXPECT_EQ(testing::names_in(images), std::vector<std::string>{});
        EXPECT_EQ(
            testing::query_value<std::int64_t>(*b, std::string("SELECT COUNT(*) FROM ") + u.table),
            0);
        // With room again the same upload is stored whole.
        auto stored = b->call_value(u.command, args);
        ASSERT_TRUE(stored.ok) << stored;
        auto name = std::string(stored.value().at("file_name").as_string());
        // The file has one byte for each array element, 524288 in all, not the length of the JSON
        // text.
        EXPECT_EQ(fs::file_size(images / name), bytes.size());
        // The next command expects an empty images folder. The row can stay, since that command
        // counts rows in another table.
        fs::remove(images / name);
    }
}

TEST_F(RefusedWrites, AnUploadIntoAFolderThatTakesNoFileLeavesNothing) {
    auto images = data / "images";
    // The folder must exist before it can be made read-only.
    fs::create_directories(images);
    for (const auto& u : kUploads) {
        SCOPED_TRACE(u.command);
        auto args = u.owner(*b);
        args["imageData"] = boost::json::array{1, 2, 3};
        // Only the images folder refuses; the database lies outside it and can still be written.
        // The row count below therefore checks that no row is added for an image that was not
        // stored.
        disk.make_read_only(images);
        auto r = b->call_value(u.command, args);
        EXPECT_EQ(r.error(), "Read-only file system") << r;
        disk.make_writable(images);
        EXPECT_EQ(testing::names_in(images), std::vector<std::string>{});
        EXPECT_EQ(
            testing::query_value<std::int64_t>(*b, std::string("SELECT COUNT(*) FROM ") + u.table),
            0);
    }
}

}  // namespace
}  // namespace kelmora
