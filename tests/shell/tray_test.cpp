// The tray menu as setup_app builds it and its handler, on the headless shell.
#include <gtest/gtest.h>

#include "app.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

TEST(Tray, MenuEntriesInOrder) {
    testing::Backend b;
    auto items = b.shell().tray_items();
    // The list is dereferenced below, so a missing tray must end the test here.
    ASSERT_TRUE(items);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& i : *items) got.emplace_back(i.id, i.label);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"capture", "Quick Capture (Ctrl+N)"},
                       {"", ""},
                       {"show", "Show Window"},
                       {"quit", "Quit"}}));
}

struct TrayCase {
    const char* id;
    bool has_window;
    // How many times the window is expected to be shown after the one selection.
    int shows;
    bool emits_capture;
    // The codes expected at on_exit, in order; an empty list means the program keeps running.
    std::vector<int> exits;
};

class TrayHandler : public ::testing::TestWithParam<TrayCase> {};

TEST_P(TrayHandler, Reacts) {
    const auto& c = GetParam();
    std::vector<int> exits;
    shell::HeadlessShell::Options options;
    options.has_main_window = c.has_window;
    options.on_exit = [&](int code) { exits.push_back(code); };
    // The options must be complete before this line, as the shell is built from them. The exit
    // callback refers to exits, which is declared earlier and so outlives the backend.
    testing::Backend b({}, options);
    b.shell().select_tray_item(c.id);  // through the menu's own handler
    EXPECT_EQ(b.shell().window_shows(), c.shows);
    auto emitted = b.shell().emitted();
    if (c.emits_capture) {
        // Stops the test before emitted[0] is read from an empty list.
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0].event, "open-quick-capture");
        EXPECT_EQ(emitted[0].payload, "null");
    } else {
        EXPECT_TRUE(emitted.empty());
    }
    EXPECT_EQ(exits, c.exits);
}

// "Capture" does nothing because ids are matched by exact case, and "capture" without a window
// neither shows nor emits anything.
INSTANTIATE_TEST_SUITE_P(Ids, TrayHandler,
                         ::testing::Values(TrayCase{"capture", true, 1, true, {}},
                                           TrayCase{"capture", false, 0, false, {}},
                                           TrayCase{"show", true, 1, false, {}},
                                           TrayCase{"quit", true, 0, false, {0}},
                                           TrayCase{"unknown", true, 0, false, {}},
                                           TrayCase{"Capture", true, 0, false, {}}),
                         [](const auto& info) {
                             // The suffix keeps the names unique, as googletest requires:
                             // "capture" occurs twice and becomes "capture" and
                             // "capture_WithoutWindow".
                             return std::string(info.param.id) +
                                    (info.param.has_window ? "" : "_WithoutWindow");
                         });

}  // namespace
}  // namespace kelmora
