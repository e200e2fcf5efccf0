/*
 * Reads the process's own path and argument list from /proc on first use and keeps them for the
 * rest of the run; a failed read leaves that field empty instead of reporting an error.
 */
#include "shell/process_image.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace kelmora::shell {

namespace {

ProcessImage capture() {
    ProcessImage image;
    std::error_code ec;
    image.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        image.executable.clear();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
        // Empty arguments are kept: "a\0\0b\0" yields "a", "" and "b".
        auto end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        image.arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return image;
}

}  // namespace

const ProcessImage& process_image() {
    static const ProcessImage image = capture();
    return image;
}

}  // namespace kelmora::shell
