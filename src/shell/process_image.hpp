#pragma once
// The running program as it was started: its executable and its arguments. Captured the first
// time it is asked for (the program asks at start), so that a restart after an update runs the
// new file at the same path rather than the replaced one the process still maps.
#include <filesystem>
#include <string>
#include <vector>

namespace kelmora::shell {

struct ProcessImage {
    std::filesystem::path executable;    // absolute; empty when the system does not tell
    std::vector<std::string> arguments;  // as started, the program name first
};

const ProcessImage& process_image();

}  // namespace kelmora::shell
