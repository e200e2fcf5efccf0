#pragma once
// The images stored in the program (resources/icons): the tray glyph, a symbolic SVG icon, and
// the program's icon, PNG, 32 x 32, 128 x 128 and 256 x 256 RGBA.
#include <array>
#include <cstdint>
#include <span>

namespace kelmora::shell {

std::span<const std::uint8_t> tray_glyph_svg();
// Every size of the program's icon, the 32 x 32 first (the window's default icon).
std::array<std::span<const std::uint8_t>, 3> window_icon_pngs();

}  // namespace kelmora::shell
