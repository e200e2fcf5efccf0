#pragma once
// The tray icon's menu as the start-up describes it; the shells build it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelmora::shell {

// One entry of the tray menu; an empty id is a separator.
struct TrayMenuItem {
    std::string id;
    std::string label;
};

struct TrayMenu {
    // The glyph, a symbolic SVG icon (the panel recolours it); the icon goes without it when
    // it cannot be stored.
    std::span<const std::uint8_t> icon_svg;
    std::vector<TrayMenuItem> items;
    std::function<void(std::string_view id)> on_select;  // runs on the main thread
};

}  // namespace kelmora::shell
