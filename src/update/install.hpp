#pragma once
// Installing a verified update artifact over the program: the executable itself, or a tar.gz
// that holds it.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelmora::update {

// The program inside `artifact`: the artifact itself, or from a gzip-compressed tar archive the
// regular file named like `executable_name` (or its only regular file).
std::expected<std::string, std::string> program_from_artifact(std::string_view artifact,
                                                              std::string_view executable_name);

// Whether `target` can be replaced as `replace_executable` does it: its folder takes a new file
// (tried with a file made and removed at once), and no installed package owns it (root can write
// into a package's folder). The error names the folder that this user may not write (a program
// installed for all users), a read-only file system or a folder that is gone, or the package.
std::expected<void, std::string> check_replaceable(const std::filesystem::path& target);

// Replaces `target` with `program` in one step: written beside it under a temporary name, synced,
// checked, made executable and renamed over it. On any failure `target` is left as it was and no
// temporary file stays behind.
std::expected<void, std::string> replace_executable(const std::filesystem::path& target,
                                                    std::string_view program);

}  // namespace kelmora::update
