// The window's call messages whose bytes came ahead of them (shell/page_message.hpp), read as its
// shell reads them and run through the dispatch: stored byte for byte, or refused with the reason
// and leaving neither a file nor held bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "shell/page_message.hpp"
#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using testing::Backend;

// Repeatable bytes from a linear congruential generator: the same count and seed give the same
// data, so a test can rebuild what it expects. Each step keeps the top byte of a 32-bit `x`;
// unsigned overflow wraps by definition. With seed 1, `x` becomes 1103527590, or 0x41C67EA6, and
// the first byte is 0x41.
std::vector<std::uint8_t> bytes_of(std::size_t count, unsigned seed) {
    std::vector<std::uint8_t> out(count);
    unsigned x = seed;
    for (auto& b : out) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    return out;
}

std::vector<std::uint8_t> file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty one matches at every position and the loop
// would not end.
void replace_all(std::string& text, std::string_view from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class PageMessage : public ::testing::Test {
  protected:
    Backend b;
    shell::StagedBytes staged;
    std::int64_t action = testing::insert_action(b, "a");

    // Counts the stored images. The directory may not exist before the first one is stored, and
    // iterating a missing directory would throw, hence the zero.
    std::size_t files() const {
        auto dir = b.data_dir() / "images";
        return fs::exists(dir)
                   ? static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}))
                   : 0;
    }
    // The message with TOKEN and OTHER replaced by the tokens of newly staged bytes.
    testing::Reply send(std::string message, std::size_t size = 2048) {
        // Each mark is staged once, and every place it stands in gets that one token. With both
        // marks present, TOKEN's bytes come from seed 1 and OTHER's from seed 2.
        unsigned seed = 1;
        for (std::string_view mark : {"TOKEN", "OTHER"})
            if (message.find(mark) != std::string::npos)
                replace_all(message, mark, staged.stage(bytes_of(size, seed++)).value());
        // Announces more than it appends, which leaves a token that is known but incomplete.
        if (message.find("PART") != std::string::npos) {  // 3 of 10 bytes
            auto token = staged.begin(10).value();
            EXPECT_TRUE(staged.append(token, bytes_of(3, 1)));
            replace_all(message, "PART", token);
        }
        return b.call_message(message, staged);
    }
};

TEST_F(PageMessage, StagedBytesAreStoredByteForByte) {
    // The sizes include an empty upload, which must succeed like the others, and 3 << 20, or
    // 3145728 bytes.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{1023}, std::size_t{3} << 20}) {
        auto bytes = bytes_of(size, 7);
        auto token = staged.stage(bytes).value();
        auto r = b.call_message(
            cat(R"({"cmd":"upload_action_notes_image","args":{"actionId":)", action,
                R"(,"imageData":[],"originalName":"p.png"},"staged":[{"path":["imageData"],"token":")",
                token, R"("}]})"),
            staged);
        ASSERT_TRUE(r.ok) << size << ": " << r.json;
        auto file = b.data_dir() / "images" / std::string(r.value().at("file_name").as_string());
        EXPECT_EQ(file_bytes(file), bytes) << size;
    }
    // Each call took its token, so nothing is left staged after the last.
    EXPECT_EQ(staged.held(), 0u);
}

// Bytes staged for an argument that takes no bytes reach it as the numbers they are.
TEST_F(PageMessage, StagedBytesForOtherArgumentsAreTheirNumbers) {
    // 600 staged bytes turn into 600 ids, over the command's limit of 500; the count in the error
    // shows that all of them arrived.
    auto r = send(R"({"cmd":"get_latest_progress_batch","args":{"actionIds":[]},)"
                  R"("staged":[{"path":["actionIds"],"token":"TOKEN"}]})",
                  600);
    EXPECT_EQ(r.error(), "Invalid input: at most 500 action ids per call, got 600");
    // The path goes one level down, to element 0, so the bytes fill the inner array. The command
    // then finds a sequence where it wants an id.
    auto nested = send(R"({"cmd":"get_latest_progress_batch","args":{"actionIds":[[]]},)"
                       R"("staged":[{"path":["actionIds","0"],"token":"TOKEN"}]})");
    EXPECT_EQ(nested.error(),
              "invalid args `actionIds` for command `get_latest_progress_batch`: invalid type: "
              "sequence, expected i64");
}

TEST_F(PageMessage, MalformedMessagesAreRefusedAndHoldNothing) {
    // A template with two gaps: `message` fills IMAGE with the value at the bytes' place and
    // STAGED with the list naming the tokens. The marks TOKEN, OTHER and PART pass through
    // untouched for `send` to replace.
    const std::string call = cat(R"({"cmd":"upload_action_notes_image","args":{"actionId":)",
                                 action, R"(,"imageData":IMAGE},"staged":STAGED})");
    auto message = [&](std::string image, std::string staged_list) {
        std::string m = call;
        replace_all(m, "IMAGE", image);
        replace_all(m, "STAGED", staged_list);
        return m;
    };
    std::string too_many = "[";
    // `<=` makes one entry more than the limit: 65 for the limit of 64 that the error names.
    for (std::size_t i = 0; i <= shell::kMaxStagedPerCall; ++i)
        too_many += cat(i ? "," : "", R"({"path":["imageData"],"token":"TOKEN"})");
    too_many += "]";
    struct Case {
        const char* name;
        std::string message;
        std::string cause;
    } cases[] = {
        {"a token never staged", message("[]", R"([{"path":["imageData"],"token":"0000"}])"),
         "the bytes for `imageData` were not sent"},
        {"one token twice",
         message(
             "[]",
             R"([{"path":["imageData"],"token":"TOKEN"},{"path":["imageData"],"token":"TOKEN"}])"),
         "the bytes for `imageData` were not sent"},
        {"bytes that came incomplete", message("[]", R"([{"path":["imageData"],"token":"PART"}])"),
         "the bytes for `imageData` came incomplete: 3 of 10"},
        {"two arrays for one place",
         message(
             "[]",
             R"([{"path":["imageData"],"token":"TOKEN"},{"path":["imageData"],"token":"OTHER"}])"),
         "two byte arrays for one place `imageData`"},
        {"a place that holds numbers",
         message("[1]", R"([{"path":["imageData"],"token":"TOKEN"}])"),
         "the bytes' place `imageData` is no empty array of the arguments"},
        {"a place that holds a string",
         message(R"("")", R"([{"path":["imageData"],"token":"TOKEN"}])"),
         "the bytes' place `imageData` is no empty array of the arguments"},
        {"a key the arguments lack", message("[]", R"([{"path":["image"],"token":"TOKEN"}])"),
         "the bytes' place `image` is no empty array of the arguments"},
        {"an index past the end",
         message("[[]]", R"([{"path":["imageData","1"],"token":"TOKEN"}])"),
         "the bytes' place `imageData.1` is no empty array of the arguments"},
        {"an index with a leading zero",
         message("[[]]", R"([{"path":["imageData","00"],"token":"TOKEN"}])"),
         "the bytes' place `imageData.00` is no empty array of the arguments"},
        {"the arguments themselves", message("[]", R"([{"path":[],"token":"TOKEN"}])"),
         "the bytes' place `` is no empty array of the arguments"},
        {"an entry with more than its path and token",
         message("[]", R"([{"path":["imageData"],"token":"TOKEN","size":3}])"),
         "a byte array is named by its path and token alone"},
        {"too many arrays", message("[]", too_many), "more than 64 byte arrays"},
        {"bytes without arguments",
         R"({"cmd":"upload_action_notes_image","bytes":[],"staged":[{"path":["x"],"token":"TOKEN"}]})",
         "byte arrays without arguments"},
    };
    // The same store serves every case, so bytes left over by one would show in the count after
    // it.
    for (const auto& c : cases) {
        auto r = send(c.message);
        EXPECT_EQ(r.error(), "malformed call from the page: " + c.cause) << c.name;
        EXPECT_EQ(staged.held(), 0u) << c.name;  // the bytes it named are let go with it
    }
    // No refused call got as far as storing an image.
    EXPECT_EQ(files(), 0u);
}

TEST(StagedBytes, PartsMakeTheWholeWithinTheCountAndTheBound) {
    shell::StagedBytes staged;
    auto bytes = bytes_of(10, 3);
    auto token = staged.begin(10).value();
    // 4 bytes and then the remaining 6 make up the 10 announced; `take` gives them back in the
    // order they were appended.
    EXPECT_TRUE(staged.append(token, std::span(bytes).first(4)));
    EXPECT_TRUE(staged.append(token, std::span(bytes).subspan(4)));
    EXPECT_EQ(staged.take(token).value(), bytes);
    EXPECT_EQ(staged.take(token).error(), "were not sent");  // once

    // A part past the count lets the bytes go.
    auto over = staged.begin(4).value();
    // 10 bytes against an announced 4: the part is refused and the token dropped with it, so even
    // an empty part is refused next.
    EXPECT_EQ(staged.append(over, bytes).error(), "more than the 4 bytes named");
    EXPECT_EQ(staged.append(over, {}).error(), "no bytes were begun under this token");
    EXPECT_EQ(staged.held(), 0u);

    // The bound counts what is announced, before any part arrives.
    auto most = staged.begin(shell::StagedBytes::kMaxBytes - 10).value();
    // Only 10 bytes of the bound are free: 11 is refused and claims nothing, so 10 still fits
    // exactly.
    EXPECT_EQ(staged.begin(11).error(), "more than 256 MiB of bytes at once");
    EXPECT_TRUE(staged.begin(10));
    // Taking an incomplete token fails but frees its share, which is why the same large count fits
    // again beside the 10 still announced.
    EXPECT_TRUE(staged.take(most).error().starts_with("came incomplete: 0 of "));
    EXPECT_TRUE(staged.begin(shell::StagedBytes::kMaxBytes - 10));
}

}  // namespace
}  // namespace kelmora
