#include <cstdio>
#include <cstdlib>

#include "app.hpp"

int main() {
    int code = kelmora::run();
    // Worker threads may still run; end without running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(code);
}
