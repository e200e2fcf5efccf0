// The program's own images, stored in it: the assembler reads the files of resources/icons at
// build time (KELMORA_ICONS_DIR, set by the build), so those files are the only copy.
#include "shell/icons.hpp"

#define KELMORA_EMBED(symbol, file)                 \
    asm(".section .rodata\n"                        \
        ".global " #symbol "_begin\n" #symbol       \
        "_begin:\n"                                 \
        ".incbin \"" KELMORA_ICONS_DIR "/" file     \
        "\"\n"                                      \
        ".global " #symbol "_end\n" #symbol         \
        "_end:\n"                                   \
        ".previous\n");                             \
    extern "C" const std::uint8_t symbol##_begin[]; \
    extern "C" const std::uint8_t symbol##_end[]

KELMORA_EMBED(kelmora_tray_glyph, "tray-symbolic.svg");
KELMORA_EMBED(kelmora_icon_32, "32x32.png");
KELMORA_EMBED(kelmora_icon_128, "128x128.png");
KELMORA_EMBED(kelmora_icon_256, "128x128@2x.png");

namespace kelmora::shell {

namespace {

std::span<const std::uint8_t> between(const std::uint8_t* begin, const std::uint8_t* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

std::span<const std::uint8_t> tray_glyph_svg() {
    return between(kelmora_tray_glyph_begin, kelmora_tray_glyph_end);
}

std::array<std::span<const std::uint8_t>, 3> window_icon_pngs() {
    return {between(kelmora_icon_32_begin, kelmora_icon_32_end),
            between(kelmora_icon_128_begin, kelmora_icon_128_end),
            between(kelmora_icon_256_begin, kelmora_icon_256_end)};
}

}  // namespace kelmora::shell
