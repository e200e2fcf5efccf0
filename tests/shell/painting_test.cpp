/*
 * Checks how the painting mode follows from two inputs: whether a folder holds a render node, and
 * what the environment variable already says. Temporary folders take the place of the device
 * folder, so the results do not depend on the machine's GPU. The folder lookup is tested alone
 * first, then the full choice together with the value it leaves in the environment. The
 * environment belongs to the whole process, so those cases run in a fixture that saves and
 * restores the variable.
 */
#include "shell/painting.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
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
        // Ordinary one-byte files are enough, since only the names matter to the lookup.
        for (const char* e : c.entries) std::ofstream(dir.path() / e).put('x');
        EXPECT_EQ(has_render_node(dir.path()), c.expected) << c.name;
    }
    testing::TempDir dir;
    EXPECT_FALSE(has_render_node(dir.path() / "missing")) << "no DRM folder at all";
}

// The environment's painting variable as a case leaves it, put back as it was after each case.
class PaintingChoice : public ::testing::Test {
  protected:
    static constexpr const char* kVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
    void SetUp() override {
        // The value is copied because a later setenv may invalidate getenv's pointer. An empty
        // optional means the variable was not set.
        if (const char* v = ::getenv(kVariable))
            saved_ = v;
    }
    void TearDown() override {
        if (saved_)
            ::setenv(kVariable, saved_->c_str(), 1);
        else
            ::unsetenv(kVariable);
    }
    std::optional<std::string> saved_;
};

TEST_F(PaintingChoice, OnlyAMachineWithoutRenderNodePaintsOnTheCpuAndTheUsersChoiceIsKept) {
    struct Case {
        const char* name;
        const char* variable;  // as the user set it; nullptr: not set
        bool render_node;
        Painting expected;
        const char* variable_after;
    };
    const Case cases[] = {
        {"no GPU, nothing chosen", nullptr, false, Painting::cpu, "1"},
        {"a GPU, nothing chosen", nullptr, true, Painting::webkit_default, nullptr},
        {"no GPU, the user asks for OpenGL", "0", false, Painting::webkit_default, "0"},
        {"no GPU, the user asks for the CPU", "1", false, Painting::webkit_default, "1"},
    };
    for (const auto& c : cases) {
        testing::TempDir dri;
        if (c.render_node)
            std::ofstream(dri.path() / "renderD128").put('x');
        if (c.variable)
            ::setenv(kVariable, c.variable, 1);
        else
            ::unsetenv(kVariable);
        EXPECT_EQ(choose_painting(dri.path()), c.expected) << c.name;
        const char* after = ::getenv(kVariable);
        // Optional strings compare texts instead of pointers and keep "not set" apart from an
        // empty value.
        EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt,
                  c.variable_after ? std::optional<std::string>(c.variable_after) : std::nullopt)
            << c.name;
    }
}

}  // namespace
}  // namespace kelmora::shell
