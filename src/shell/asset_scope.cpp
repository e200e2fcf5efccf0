/*
 * Turns a percent-encoded path from the page into a real file under the data directory, or a
 * refusal text, and picks a content type from a file's extension. The path is decoded first, then
 * checked, then resolved, so the containment test sees the file that would really be opened.
 */
#include "shell/asset_scope.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "util.hpp"

namespace kelmora::shell {

namespace fs = std::filesystem;

std::optional<std::string> percent_decode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two digits must follow the percent sign: "%4" is refused, "%41" at the very end is
        // accepted.
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, "A". Decoded output is not scanned again, so "%2541" stays
        // "%41".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::expected<fs::path, std::string> resolve_asset_path(const fs::path& data_dir,
                                                        std::string_view encoded_path) {
    auto refused = [](std::string_view why) {
        return std::unexpected(cat("asset refused: ", why));
    };
    auto decoded = percent_decode(encoded_path);
    if (!decoded)
        return refused("malformed percent escape");
    // System calls end a path at the first NUL, so the file opened would differ from the text
    // checked.
    if (decoded->find('\0') != std::string::npos)
        return refused("NUL in path");
    fs::path requested(*decoded);
    if (!requested.is_absolute())
        return refused("not an absolute path");
    std::error_code ec;
    // Both sides are made canonical, or a symlink or ".." could make the comparison meaningless.
    fs::path root = fs::canonical(data_dir, ec);
    if (ec)
        return refused(cat("data directory unavailable: ", ec.message()));
    fs::path real = fs::canonical(requested, ec);
    if (ec)
        return refused(cat(*decoded, ": ", ec.message()));
    // Compares whole path components, so with root /data/app the path /data/app2/x differs at the
    // second name. The root must be used up and something must remain, which also refuses the root
    // itself.
    auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r != root.end() || p == real.end())
        return refused(cat(*decoded, " is outside the data directory"));
    if (!fs::is_regular_file(real, ec))
        return refused(cat(*decoded, " is not a regular file"));
    return real;
}

std::string_view asset_content_type(const fs::path& file) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".png", "image/png"}, {".jpg", "image/jpeg"},   {".jpeg", "image/jpeg"},
        {".gif", "image/gif"}, {".webp", "image/webp"},  {".svg", "image/svg+xml"},
        {".bmp", "image/bmp"}, {".ico", "image/x-icon"}, {".avif", "image/avif"},
    };
    std::string ext = file.extension().string();
    // Lower-cased so that "PHOTO.PNG" finds ".png".
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto [e, type] : kTypes)
        if (e == ext)
            return type;
    return "application/octet-stream";
}

}  // namespace kelmora::shell
