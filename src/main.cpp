#include <cstdio>
#include <cstdlib>
#include <span>

#include "app.hpp"

int main(int argc, char** argv) {
    int code = kelmora::run(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
    // Worker threads may still run; end without running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(code);
}
