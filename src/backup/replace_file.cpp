#include "backup/replace_file.hpp"
#include "backup/unique_fd.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kelmora::backup {

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0.
std::size_t utf8_sequence(std::string_view s) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    std::size_t len = c < 0x80           ? 1
                      : (c >> 5) == 0x6  ? 2
                      : (c >> 4) == 0xE  ? 3
                      : (c >> 3) == 0x1E ? 4
                                         : 0;
    if (len == 0 || len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i)
        if ((b(i) & 0xC0) != 0x80)
            return 0;
    if (len == 2 && c < 0xC2)
        return 0;  // overlong
    if (len == 3 && c == 0xE0 && b(1) < 0xA0)
        return 0;  // overlong
    if (len == 3 && c == 0xED && b(1) >= 0xA0)
        return 0;  // surrogate
    if (len == 4 && ((c == 0xF0 && b(1) < 0x90) || c > 0xF4 || (c == 0xF4 && b(1) >= 0x90)))
        return 0;
    return len;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        std::size_t n = utf8_sequence(bytes);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            n = 1;
        } else {
            out.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
    }
    return out;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path,
                                              std::string_view bytes) {
    auto temp = path;
    temp += ".tmp";
    {
        UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out.valid())
            return std::unexpected(std::string(std::strerror(errno)));
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(out.get(), p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                std::string e = std::strerror(errno);
                ::unlink(temp.c_str());
                return std::unexpected(e);
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        if (::fsync(out.get()) != 0) {
            std::string e = std::strerror(errno);
            ::unlink(temp.c_str());
            return std::unexpected(e);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::string e = ec.message();
        std::filesystem::remove(temp, ec);
        return std::unexpected(e);
    }
    return {};
}

bool exists_at(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace kelmora::backup
