// The AI settings through the commands, and the key/value store file behind them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "shell/plugins/store.hpp"
#include "support/calls.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

using testing::Args;
using testing::Backend;

// Runs a command that is expected to succeed. A failure is recorded but does not end the test; the
// caller then gets a null value, which compares unequal to the objects expected here.
boost::json::value ok(Backend& b, std::string_view name, std::string_view args = "{}") {
    auto r = b.call(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r;
    return r.ok ? r.value() : boost::json::value();
}

// Creates the folders first, as an output stream does not make them, and replaces any earlier
// content. The stream is a temporary, so the file is closed and complete when the function
// returns.
void write_file(const std::filesystem::path& p, std::string_view text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Compared as a JSON value, where the order of keys does not matter. Tests that care about the
// order compare the text instead.
const boost::json::value kDefaults = {
    {"apiUrl", "https://api.openai.com/v1"}, {"apiKey", ""}, {"modelName", "gpt-4o-mini"}};

// Each test gets a new fixture and with it a new Backend, so no settings carry over from one test
// to the next.
class AiConfigTest : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return b.data_dir() / "ai_config.json"; }
    Backend b;
};

TEST_F(AiConfigTest, GivesTheDefaultsWithoutAFileAndLeavesAnEmptyObjectAtExit) {
    EXPECT_EQ(ok(b, "get_ai_config", "{}"), kDefaults);
    EXPECT_EQ(b.call("get_ai_config").json,
              R"({"apiUrl":"https://api.openai.com/v1","apiKey":"","modelName":"gpt-4o-mini"})");
    EXPECT_FALSE(std::filesystem::exists(file())) << "reading writes nothing";
    // The store is written at exit even though nothing was set. The defaults are not put into it:
    // they are only the answer to a missing value.
    b.app()->exit(0);
    EXPECT_EQ(testing::file_text(file()), "{}");
}

TEST_F(AiConfigTest, WritesThePrettyFileWithItsNestedKeysInByteOrderAndOnlyForTheOwner) {
    // The spaces and the final slash of the address must come back unchanged, while a field that
    // the settings do not have is dropped.
    ok(b, "set_ai_config", R"({"config":{"apiUrl":" https://x/v1/ ","apiKey":"sk-1","modelName":"模型",
                    "extra":"dropped"}})");
    // In the file apiKey comes before apiUrl, because 'K' sorts before 'U' in byte order; the
    // command's answer puts apiUrl first.
    EXPECT_EQ(testing::file_text(file()),
              "{\n  \"ai_config\": {\n    \"apiKey\": \"sk-1\",\n    \"apiUrl\": \" https://x/v1/ \",\n"
              "    \"modelName\": \"模型\"\n  }\n}");
    struct stat st {};
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    // The mask removes the file type bits, which st_mode holds too. What remains must be read and
    // write for the owner and nothing for others, as the file holds the key in plain text.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(b.call("get_ai_config").json,
              R"({"apiUrl":" https://x/v1/ ","apiKey":"sk-1","modelName":"模型"})");
}

TEST_F(AiConfigTest, AcceptsTheArrayFormAndEmptyTexts) {
    // The array gives the fields by position: address, key, model name.
    ok(b, "set_ai_config", R"({"config":["u","k","m"]})");
    EXPECT_EQ(ok(b, "get_ai_config", "{}"),
              (boost::json::value{{"apiUrl", "u"}, {"apiKey", "k"}, {"modelName", "m"}}));
    // Empty texts are values like others: once stored they come back empty and are not replaced by
    // the defaults.
    ok(b, "set_ai_config", R"({"config":{"apiUrl":"","apiKey":"","modelName":""}})");
    EXPECT_EQ(ok(b, "get_ai_config", "{}"),
              (boost::json::value{{"apiUrl", ""}, {"apiKey", ""}, {"modelName", ""}}));
}

TEST_F(AiConfigTest, RefusesAConfigArgumentThatIsNoAiConfig) {
    // The cases go from no argument at all, over a missing field and a null, to an array that is
    // too short and a plain string. Each is refused while decoding, so no file may exist
    // afterwards.
    const testing::ErrorCase cases[] = {
        {"set_ai_config", "{}", "invalid args `config` for command `set_ai_config`: command "
                                      "set_ai_config missing required key config"},
        {"set_ai_config", Args(R"({"config":{"apiUrl":"u","modelName":"m"}})"),
         "invalid args `config` for command `set_ai_config`: missing field `apiKey`"},
        {"set_ai_config", Args(R"({"config":{"apiUrl":"u","apiKey":null,"modelName":"m"}})"),
         "invalid args `config` for command `set_ai_config`: invalid type: null, expected a "
         "string"},
        {"set_ai_config", Args(R"({"config":["u","k"]})"),
         "invalid args `config` for command `set_ai_config`: invalid length 2, expected struct "
         "AiConfig with 3 elements"},
        {"set_ai_config", Args(R"({"config":"u"})"),
         "invalid args `config` for command `set_ai_config`: invalid type: string \"u\", "
         "expected struct AiConfig"},
    };
    testing::expect_errors(b, cases);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// A file written while the program was not running, read at the first open.
class StoredAiConfigTest : public ::testing::Test {
  protected:
    // The file must be in place before the Backend is made in the same folder. The Backend comes
    // in a pointer so that a loop can start a new one for each text.
    std::unique_ptr<Backend> start_with(std::string_view text) {
        write_file(dir.path() / "com.kelmora.app" / "ai_config.json", text);
        return std::make_unique<Backend>(dir.path() / "com.kelmora.app");
    }
    std::filesystem::path file() const { return dir.path() / "com.kelmora.app" / "ai_config.json"; }
    // The folder belongs to the fixture and so outlives the Backends, which are locals of the
    // tests.
    testing::TempDir dir;
};

TEST_F(StoredAiConfigTest, FailsWithTheDecodersTextForAStoredValueThatIsNoAiConfig) {
    struct Case {
        std::string file;
        std::string error;
    };
    // The texts have no "invalid args" prefix, since the fault is in the stored value and not in
    // an argument. Where two fields are missing, the first in declared order is named: apiUrl, not
    // modelName.
    const Case cases[] = {
        {R"({"ai_config":{"apiUrl":"u","apiKey":"k"}})", "missing field `modelName`"},
        {R"({"ai_config":{"apiKey":"k"}})", "missing field `apiUrl`"},
        {R"({"ai_config":null})", "invalid type: null, expected struct AiConfig"},
        {R"({"ai_config":5})", "invalid type: integer `5`, expected struct AiConfig"},
        {R"({"ai_config":["u","k","m","x"]})",
         "invalid length 4, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        auto b = start_with(c.file);
        auto r = b->call("get_ai_config");
        EXPECT_EQ(r.error(), c.error) << c.file;
        // Saving needs no old value, and repairs the file.
        ok(*b, "set_ai_config", R"({"config":{"apiUrl":"u","apiKey":"k","modelName":"m"}})");
        EXPECT_TRUE(b->call("get_ai_config").ok);
    }
}

TEST_F(StoredAiConfigTest, KeepsForeignKeysBesideTheSettings) {
    // The stored settings may have the array form too. The save below turns them into an object
    // and carries "other" along with its nested values.
    auto b = start_with(R"({"other":{"z":1,"a":[true,null,"x",1.5]},"ai_config":["u","k","m"]})");
    EXPECT_EQ(ok(*b, "get_ai_config", "{}").at("modelName"), "m");
    ok(*b, "set_ai_config", R"({"config":{"apiUrl":"u2","apiKey":"k2","modelName":"m2"}})");
    // Sorting applies at each level: ai_config before other, and inside other "a" before "z",
    // though the input had them the other way round.
    EXPECT_EQ(testing::file_text(file()),
              "{\n  \"ai_config\": {\n    \"apiKey\": \"k2\",\n    \"apiUrl\": \"u2\",\n"
              "    \"modelName\": \"m2\"\n  },\n  \"other\": {\n    \"a\": [\n      true,\n"
              "      null,\n      \"x\",\n      1.5\n    ],\n    \"z\": 1\n  }\n}");
}

TEST_F(StoredAiConfigTest, KeepsAFileItCannotReadAsideBeforeWritingOverIt) {
    // One text is no JSON at all, the other is valid JSON but a list where an object is needed.
    // Both are handled as unreadable.
    for (std::string text : {std::string("not json {"), std::string("[1,2]")}) {
        auto b = start_with(text);
        // Capturing starts after the Backend does and still sees the line about reading, because
        // the store is opened only by the first command that needs it.
        testing::LogCapture logs;
        EXPECT_EQ(ok(*b, "get_ai_config", "{}"), kDefaults);
        b->app()->exit(0);
        EXPECT_EQ(testing::file_text(file()), "{}");
        std::filesystem::path aside = file();
        // += adds to the file name without a separator, which gives ai_config.json.broken in the
        // same folder.
        aside += ".broken";
        EXPECT_EQ(testing::file_text(aside), text);
        auto messages = logs.messages(shell::plugins::kStoreLogTarget);
        EXPECT_EQ(messages.size(), 2u) << "one line when read, one when kept aside";
        // Removed so that the next round cannot pass on the copy this one left.
        std::filesystem::remove(aside);
    }
}

TEST_F(StoredAiConfigTest, SeesTheSameStoreOnEveryOpenUntilTheProgramEnds) {
    auto b = start_with(R"({"ai_config":["u","k","m"]})");
    EXPECT_EQ(ok(*b, "get_ai_config", "{}").at("apiUrl"), "u");
    // Another program's edit while running is not seen, and the next save overwrites it.
    write_file(file(), R"({"ai_config":["edited","k","m"]})");
    EXPECT_EQ(ok(*b, "get_ai_config", "{}").at("apiUrl"), "u");
    // The exit writes the store as held in memory, so the edit is lost. The value keeps the array
    // form in which it was read.
    b->app()->exit(0);
    EXPECT_EQ(testing::file_text(file()), "{\n  \"ai_config\": [\n    \"u\",\n    \"k\",\n    \"m\"\n  ]\n}");
}

TEST_F(StoredAiConfigTest, ASaveThatFailsLeavesTheStoreAsItWas) {
    auto b = start_with(R"({"ai_config":["u","k","m"]})");
    // Opens the store while its file is still there; from here on the value lives in memory.
    ok(*b, "get_ai_config", "{}");
    // A folder in the way of the temporary file's rename.
    std::filesystem::remove(file());
    // A file cannot be renamed onto a folder, and the entry inside also keeps the folder from
    // being replaced as an empty one.
    std::filesystem::create_directory(file());
    std::filesystem::create_directory(file() / "x");
    auto r = b->call("set_ai_config", R"({"config":{"apiUrl":"new","apiKey":"k","modelName":"m"}})");
    EXPECT_TRUE(r.error().starts_with("Failed to save store: ")) << r;
    // The new value must have been taken back in memory when writing failed, otherwise the page
    // would see settings that were never saved.
    EXPECT_EQ(ok(*b, "get_ai_config", "{}").at("apiUrl"), "u");
    // Nor does the save at exit bring the refused value back.
    std::filesystem::remove_all(file());
    b->app()->exit(0);
    EXPECT_EQ(testing::file_text(file()), "{\n  \"ai_config\": [\n    \"u\",\n    \"k\",\n    \"m\"\n  ]\n}");
}

}  // namespace
}  // namespace kelmora
