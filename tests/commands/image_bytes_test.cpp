// An upload's bytes as the page sends them, a JSON array of numbers: each case through the
// dispatch, as short arrays (kept in the value tree) and as long ones (kept apart as bytes).
#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using testing::Backend;

// "n0,n1,...": `count` bytes counting up from `first`, wrapping at 256.
std::string byte_list(std::size_t count, int first = 0) {
    // For example, count 3 from 255 gives "255,0,1". The text has no brackets, so tests can splice
    // further elements before, after or between lists.
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += std::to_string((first + i) % 256);
    }
    return out;
}

// The raw counterpart of `byte_list`: the same arguments must give the same bytes, since the tests
// upload one and compare the file with the other.
std::string bytes_of(std::size_t count, int first = 0) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>((first + i) % 256);
    return out;
}

// The braces are a plain marker that `error_text` replaces with the command's name; no formatting
// library reads them.
constexpr std::string_view kError = "invalid args `imageData` for command `{}`: ";

// One upload command and the argument that names the row its image belongs to. The tests run once
// for each such pair.
struct Upload {
    const char* command;
    const char* owner_key;
};

// Runs the same array cases against each upload command, so both must accept, refuse and word
// their errors alike. `owner` holds the id of the action or progress entry that receives the
// images.
class ImageBytesTest : public ::testing::TestWithParam<Upload> {
  protected:
    Backend b;
    std::int64_t owner = 0;

    void SetUp() override {
        // Needed in both branches: it is either the owner itself or the action under which the
        // progress entry is created.
        auto action = testing::insert_action(b, "a");
        // Wrapped in a string_view to compare the characters; two `const char*` would compare
        // addresses.
        if (std::string_view(GetParam().owner_key) == "actionId") {
            owner = action;
        } else {
            auto entry = testing::call_ok(b, "create_progress",
                                          {{"actionId", action}, {"input", {{"content", "c"}}}});
            owner = entry.at("id").as_int64();
        }
    }
    // `image_data` goes in as raw JSON text, so a case can send a string, an object or a number
    // where the array belongs.
    testing::Reply upload(const std::string& image_data) {
        return b.call(GetParam().command, std::string("{\"") + GetParam().owner_key +
                                              "\":" + std::to_string(owner) +
                                              ",\"imageData\":" + image_data + "}");
    }
    std::string error_text(std::string_view cause) const {
        std::string text(kError);
        text.replace(text.find("{}"), 2, GetParam().command);
        return text + std::string(cause);
    }
    // Counts directory entries, and takes a missing folder as zero because a test may get here
    // without one successful upload. The `{}` is a default directory iterator, which serves as the
    // end.
    std::size_t files() const {
        auto dir = b.data_dir() / "images";
        return fs::exists(dir)
                   ? static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}))
                   : 0;
    }
};

TEST_P(ImageBytesTest, AcceptedArraysAreWrittenByteForByte) {
    // Well past the threshold for the long form, and not a round multiple of it. With the
    // threshold at 1024 this is 3079 bytes; they start at 7, so a shifted or restarted read would
    // show in the contents.
    const std::size_t long_size = 3 * kelmora::json::kMinByteArray + 7;
    // The sizes one below and exactly at `kMinByteArray` pin the switch between the two ways of
    // reading. The written file must not reveal which of them was used.
    struct Case {
        const char* name;
        std::string image_data;
        std::string bytes;
    } cases[] = {
        {"empty", "[]", ""},
        {"zero", "[0]", std::string(1, '\0')},
        {"255", "[255]", std::string(1, '\xff')},
        {"short", "[137,80,78,71]", "\x89PNG"},
        {"blanks between", "[ 1 ,\n2 ]", "\x01\x02"},
        {"just below the long form", "[" + byte_list(kelmora::json::kMinByteArray - 1) + "]",
         bytes_of(kelmora::json::kMinByteArray - 1)},
        {"the long form", "[" + byte_list(kelmora::json::kMinByteArray) + "]",
         bytes_of(kelmora::json::kMinByteArray)},
        {"very long", "[" + byte_list(long_size, 7) + "]", bytes_of(long_size, 7)},
    };
    for (const auto& c : cases) {
        auto r = upload(c.image_data);
        // Stops on a refusal, because the file name below is read from a successful reply.
        ASSERT_TRUE(r.ok) << c.name << ": " << r.json;
        auto file = b.data_dir() / "images" / std::string(r.value().at("file_name").as_string());
        EXPECT_EQ(testing::file_text(file), c.bytes) << c.name;
    }
}

TEST_P(ImageBytesTest, RefusedArraysKeepTheirTextsAndWriteNothing) {
    // Twice the threshold, so the odd element is met in an array that is long enough to be kept
    // apart as bytes, whether it stands first, in the middle or last.
    const std::string many = byte_list(2 * kelmora::json::kMinByteArray);
    // The wording must match that of the short form: `[256]` and a long list ending in 256 report
    // the same cause. `1.0` is refused although its value is whole, and 18446744073709551615, the
    // largest unsigned 64-bit number, must be quoted without loss.
    struct Case {
        const char* name;
        std::string image_data;
        std::string cause;
    } cases[] = {
        {"256", "[256]", "invalid value: integer `256`, expected u8"},
        {"negative", "[-1]", "invalid value: integer `-1`, expected u8"},
        {"fractional", "[1.5]", "invalid type: floating point `1.5`, expected u8"},
        {"a whole number written as a fraction", "[1.0]",
         "invalid type: floating point `1.0`, expected u8"},
        {"nested", "[[1]]", "invalid type: sequence, expected u8"},
        {"a string element", "[\"1\"]", "invalid type: string \"1\", expected u8"},
        {"null element", "[null]", "invalid type: null, expected u8"},
        {"a string", "\"abc\"", "invalid type: string \"abc\", expected a sequence"},
        {"an object", "{\"0\":1}", "invalid type: map, expected a sequence"},
        {"a number", "7", "invalid type: integer `7`, expected a sequence"},
        {"very long, 256 last", "[" + many + ",256]", "invalid value: integer `256`, expected u8"},
        {"very long, negative first", "[-3," + many + "]",
         "invalid value: integer `-3`, expected u8"},
        {"very long, fraction inside", "[" + many + ",2.5," + many + "]",
         "invalid type: floating point `2.5`, expected u8"},
        {"very long, nested last", "[" + many + ",[1]]", "invalid type: sequence, expected u8"},
        {"very long, huge number", "[" + many + ",18446744073709551615]",
         "invalid value: integer `18446744073709551615`, expected u8"},
        // Each kind of element that ends the bytes-only reading puts the bytes before it back.
        {"very long, a string inside", "[" + many + ",\"x\"," + many + "]",
         "invalid type: string \"x\", expected u8"},
        {"very long, an object inside", "[" + many + ",{}," + many + "]",
         "invalid type: map, expected u8"},
        {"very long, true last", "[" + many + ",true]",
         "invalid type: boolean `true`, expected u8"},
        {"very long, null first", "[null," + many + "]", "invalid type: null, expected u8"},
    };
    for (const auto& c : cases) {
        auto r = upload(c.image_data);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error(), error_text(c.cause)) << c.name;
    }
    // Checked once after the whole loop: a file left by any of the refused uploads would show
    // here.
    EXPECT_EQ(files(), 0u);
}

// The last argument names each instance after its owner key, so a failure shows `progressId` or
// `actionId` instead of an index. gtest requires such names to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Uploads, ImageBytesTest,
                         ::testing::Values(Upload{"upload_progress_image", "progressId"},
                                           Upload{"upload_action_notes_image", "actionId"}),
                         [](const auto& info) { return std::string(info.param.owner_key); });

// A long list of small numbers for another argument is read as the numbers it holds.
TEST(ByteArrayArguments, ALongListOfSmallIdsIsDecodedAsIds) {
    Backend b;
    // The values run from 0 to 255 over and over, so each would fit in a byte and the list
    // qualifies for the long form. The error must still count 2048 ids, repeats included.
    std::string ids = byte_list(2 * kelmora::json::kMinByteArray);
    auto r = b.call("get_latest_progress_batch", "{\"actionIds\":[" + ids + "]}");
    EXPECT_EQ(r.error(), "Invalid input: at most 500 action ids per call, got 2048");
    // The same list with a nested array at its end fails in decoding, with i64 as the expected
    // type, before the limit of 500 is considered.
    auto nested = b.call("get_latest_progress_batch", "{\"actionIds\":[" + ids + ",[1]]}");
    EXPECT_EQ(nested.error(),
              "invalid args `actionIds` for command `get_latest_progress_batch`: invalid type: "
              "sequence, expected i64");
}

// Read apart and put back, a document is the tree the plain parse makes.
TEST(ByteArrayArguments, ArraysReadApartPutBackGiveThePlainTree) {
    // Five elements past the threshold, so each copy of it in the documents below is read apart,
    // while literals such as `[1,2,3]` stay in the tree.
    const std::string many = "[" + byte_list(kelmora::json::kMinByteArray + 5, 3) + "]";
    const std::string docs[] = {
        "{\"a\":" + many + "}",
        "{\"a\":[" + many + "," + many + "],\"b\":{\"c\":" + many + "}}",
        "[" + many + ",{\"x\":[1,2]},[]]",
        "{\"a\":[],\"b\":" + many + "}",
        "{\"a\":[1,2,3],\"b\":[]}",
    };
    for (const auto& doc : docs) {
        auto plain = kelmora::json::parse_json(doc);
        auto apart = kelmora::json::parse_json(doc, ipc::kMaxArgumentDepth, kelmora::json::ByteArrays::Apart);
        // Both results are dereferenced below, so a failed parse must end the test here; only the
        // start of a long document is printed.
        ASSERT_TRUE(plain && apart) << doc.substr(0, 40);
        // Holds pointers into `apart->byte_arrays`, which therefore has to outlive the call and
        // stay unchanged until then.
        std::vector<const kelmora::json::ByteArray*> arrays;
        for (const auto& a : apart->byte_arrays) arrays.push_back(&a);
        EXPECT_EQ(kelmora::json::with_byte_arrays(apart->value, arrays), plain->value) << doc.substr(0, 40);
    }
    // The second document holds three long arrays, recorded in document order: a/0, a/1 and b/c.
    auto two = kelmora::json::parse_json(docs[1], ipc::kMaxArgumentDepth, kelmora::json::ByteArrays::Apart);
    ASSERT_EQ(two->byte_arrays.size(), 3u);
    // A path lists the steps from the root, with an array index written as text, so the second
    // element of `a` is {"a", "1"}.
    EXPECT_EQ(two->byte_arrays[1].path, (std::vector<std::string>{"a", "1"}));
    EXPECT_EQ(two->byte_arrays[2].path, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(two->byte_arrays[2].bytes.size(), kelmora::json::kMinByteArray + 5);
    // An array read apart leaves an empty array in its place. The recorded path is what tells it
    // from one that was empty in the document.
    EXPECT_EQ(two->value.at("b").at("c"), boost::json::array());
}

}  // namespace
}  // namespace kelmora
