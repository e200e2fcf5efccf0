#include "shell/run_folder.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "util.hpp"

namespace kelmora::shell {

std::expected<RunFolder, std::string> RunFolder::make(const std::filesystem::path& parent) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    std::string pattern = (parent / "kelmora-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return std::unexpected(cat("cannot create ", pattern, ": ", std::strerror(errno)));
    RunFolder folder;
    folder.path_ = pattern;
    return folder;
}

RunFolder::~RunFolder() {
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace kelmora::shell
