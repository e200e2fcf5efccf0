#pragma once
// The images stored in the program: the tray glyph (44 x 44, black shaped by alpha) and the
// window icon (32 x 32 RGBA), both PNG.
#include <cstdint>
#include <span>

namespace kelmora::shell {

std::span<const std::uint8_t> tray_glyph_png();
std::span<const std::uint8_t> window_icon_png();

}  // namespace kelmora::shell
