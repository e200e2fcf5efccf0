#pragma once
// The window's first size: the configured one, made smaller where the screen's work area is
// smaller, so that a small screen shows the whole window; never below the minimum size.
#include <algorithm>

namespace kelmora::shell {

struct WindowSize {
    int width;
    int height;
    bool operator==(const WindowSize&) const = default;
};

// `area` of zero or less in a dimension (no monitor known) leaves that dimension as wanted.
constexpr WindowSize fit_to_work_area(WindowSize wanted, WindowSize area, WindowSize minimum) {
    auto fit = [](int want, int room, int least) {
        if (room <= 0)
            return want;
        return std::max(std::min(want, room), least);
    };
    return {fit(wanted.width, area.width, minimum.width),
            fit(wanted.height, area.height, minimum.height)};
}

}  // namespace kelmora::shell
