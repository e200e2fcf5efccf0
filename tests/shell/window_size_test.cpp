#include "shell/window_size.hpp"

#include <gtest/gtest.h>

namespace kelmora::shell {
namespace {

TEST(WindowSize, FitsTheWorkAreaWithoutGoingBelowTheMinimum) {
    struct Case {
        WindowSize area;
        WindowSize expected;
    };
    const WindowSize wanted{1200, 800}, minimum{800, 600};
    const Case cases[] = {
        {{1920, 1080}, {1200, 800}},  // room enough
        {{1200, 800}, {1200, 800}},   // exactly the room
        {{1024, 740}, {1024, 740}},   // a small screen under its panel
        {{800, 573}, {800, 600}},     // smaller than the minimum: the minimum holds
        {{0, 0}, {1200, 800}},        // no monitor known
        {{1000, -1}, {1000, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fit_to_work_area(wanted, c.area, minimum), c.expected)
            << c.area.width << "x" << c.area.height;
}

}  // namespace
}  // namespace kelmora::shell
