// The TypeScript the page is given for what it sends and what it receives, against the JSON the
// writer really writes.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ipc/surface.hpp"
#include "json/writer.hpp"

namespace kelmora::surface_sample {

enum class Tone { warm, cold };
BOOST_DESCRIBE_ENUM(Tone, warm, cold)

struct Leaf {
    std::int64_t id = 0;
    std::optional<std::string> note;
    std::optional<Tone> tone;
};
KELMORA_RECORD(Leaf, id, note, tone)

}  // namespace kelmora::surface_sample

namespace kelmora::ipc {
namespace {

using surface_sample::Leaf;

TEST(Surface, AResultRecordHasEveryKeyTheWriterWritesAnArgumentMayLeaveOneOut) {
    Surface args, results{.results = true, .records = {}};
    EXPECT_EQ(ts_type<Leaf>(args), "Leaf");
    EXPECT_EQ(ts_type<Leaf>(results), "Leaf");
    EXPECT_EQ(args.records.at("Leaf"),
              "export interface Leaf {\n  id: number;\n  note?: string | null;\n"
              "  tone?: \"warm\" | \"cold\" | null;\n}\n");
    EXPECT_EQ(results.records.at("Leaf"),
              "export interface Leaf {\n  id: number;\n  note: string | null;\n"
              "  tone: \"warm\" | \"cold\" | null;\n}\n");
    // The writer writes an absent optional as null under its key, as the result type says.
    EXPECT_EQ(json::to_json(Leaf{}), R"({"id":0,"note":null,"tone":null})");
}

TEST(Surface, ResultTypesFollowTheJsonOfEachKindOfValue) {
    Surface s{.results = true, .records = {}};
    EXPECT_EQ(ts_type<void>(s), "null");
    EXPECT_EQ(ts_type<Unit>(s), "null");
    EXPECT_EQ(ts_type<std::optional<std::string>>(s), "string | null");
    EXPECT_EQ(ts_type<std::vector<std::optional<Leaf>>>(s), "(Leaf | null)[]");
    EXPECT_EQ(ts_type<json::JsonArray<Leaf>>(s), "Leaf[]");
    EXPECT_EQ((ts_type<std::array<std::int32_t, 2>>(s)), "[number, number]");
    EXPECT_EQ((ts_type<std::map<std::string, std::optional<Leaf>>>(s)),
              "Record<string, Leaf | null>");

    EXPECT_EQ(json::to_json(std::array<std::int32_t, 2>{3, 1}), "[3,1]");
    EXPECT_EQ(json::to_json(std::map<std::string, std::optional<Leaf>>{{"7", std::nullopt}}),
              R"({"7":null})");
}

}  // namespace
}  // namespace kelmora::ipc
