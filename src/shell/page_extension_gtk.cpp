// The web-process extension (src/page_extension), embedded in the program at build time and
// written out at start into this run's folder for the web process to load: the program stays one
// file, and the extension is always the one built with it.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "shell/gtk_shell.hpp"
#include "base/unique_fd.hpp"
#include "util.hpp"

// The module's bytes, between these two symbols (the assembler reads the built file).
extern "C" const unsigned char kelmora_page_extension_begin[];
extern "C" const unsigned char kelmora_page_extension_end[];
asm(".section .rodata\n"
    ".balign 16\n"
    ".global kelmora_page_extension_begin\n"
    "kelmora_page_extension_begin:\n"
    ".incbin \"" KELMORA_PAGE_EXTENSION_FILE
    "\"\n"
    ".global kelmora_page_extension_end\n"
    "kelmora_page_extension_end:\n"
    ".previous\n");

namespace kelmora::shell {

namespace {

constexpr const char* kModuleName = "kelmora-page.so";

std::expected<void, std::string> write_module(const std::filesystem::path& file) {
    UniqueFd out(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0500));
    std::string_view module(
        reinterpret_cast<const char*>(kelmora_page_extension_begin),
        static_cast<std::size_t>(kelmora_page_extension_end - kelmora_page_extension_begin));
    if (!out.valid() || !write_all(out.get(), module) || !out.close())
        return std::unexpected(cat("cannot write ", file.string(), ": ", std::strerror(errno)));
    return {};
}

}  // namespace

std::expected<std::filesystem::path, std::string> write_page_extension(
    const std::filesystem::path& run_folder) {
    std::filesystem::path dir = run_folder / "page-extension";
    if (::mkdir(dir.c_str(), 0700) != 0)
        return std::unexpected(cat("cannot create ", dir.string(), ": ", std::strerror(errno)));
    if (auto ok = write_module(dir / kModuleName); !ok)
        return std::unexpected(ok.error());
    return dir;
}

}  // namespace kelmora::shell
