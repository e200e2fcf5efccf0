#pragma once
// The logging facade: every line carries a level and a target (the module path, such as
// "kelmora_lib::db"). No sink is installed by default, so lines go nowhere until one is set.
#include <functional>
#include <string_view>

namespace kelmora::log {

enum class Level { Error, Info };

using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;

// Replaces the sink (an empty function removes it). Safe to call from any thread.
void set_sink(Sink sink);

void write(Level level, std::string_view target, std::string_view message);
inline void info(std::string_view target, std::string_view message) {
    write(Level::Info, target, message);
}
inline void error(std::string_view target, std::string_view message) {
    write(Level::Error, target, message);
}

// Writes every line to standard error as "LEVEL target: message"; used when KELMORA_LOG is set.
void install_stderr_sink();

}  // namespace kelmora::log
