#include <cstdio>
#include <cstdlib>

#include "app.hpp"
#include "log.hpp"

int main() {
    if (std::getenv("KELMORA_LOG"))
        kelmora::log::install_stderr_sink();
    int code = kelmora::run();
    // Worker threads may still run; end without running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(code);
}
