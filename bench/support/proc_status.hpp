#pragma once
// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), 0 where it is missing (Linux).
#include <cstdlib>
#include <fstream>
#include <string>

namespace kelmora::bench {

inline long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::char_traits<char>::length(field));
    return 0;
}

}  // namespace kelmora::bench
