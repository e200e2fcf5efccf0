#include <cstdio>
#include <cstdlib>
#include <span>

#include "app.hpp"
#include "log.hpp"

int main(int argc, char** argv) {
    if (std::getenv("KELMORA_LOG"))
        kelmora::log::install_stderr_sink();
    int code = kelmora::run(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
    // Worker threads may still run; end without running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(code);
}
