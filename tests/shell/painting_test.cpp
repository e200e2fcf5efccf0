#include "shell/painting.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/fixture.hpp"

namespace kelmora::shell {
namespace {

TEST(Painting, RenderNodeIsFoundOnlyByItsName) {
    struct Case {
        const char* name;
        std::vector<const char*> entries;
        bool expected;
    };
    const Case cases[] = {
        {"a GPU's card and render node", {"card0", "renderD128", "by-path"}, true},
        {"a card without a render node", {"card0", "by-path"}, false},
        {"an empty folder", {}, false},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        for (const char* e : c.entries) std::ofstream(dir.path() / e).put('x');
        EXPECT_EQ(has_render_node(dir.path()), c.expected) << c.name;
    }
    testing::TempDir dir;
    EXPECT_FALSE(has_render_node(dir.path() / "missing")) << "no DRM folder at all";
}

}  // namespace
}  // namespace kelmora::shell
