/*
 * Holds one process-wide sink under a mutex and calls it on the logging thread.
 */
#include "log.hpp"

#include <cstdio>
#include <memory>
#include <mutex>

namespace kelmora::log {
namespace {
std::mutex sink_mutex;
std::shared_ptr<const Sink> current_sink;
}  // namespace

void set_sink(Sink sink) {
    // An empty function becomes a null pointer, which `write` skips.
    auto next = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    std::lock_guard lock(sink_mutex);
    current_sink = std::move(next);
}

void write(Level level, std::string_view target, std::string_view message) {
    std::shared_ptr<const Sink> sink;
    {
        // Only the pointer is copied under the lock, so a sink may itself log or be replaced while
        // it runs.
        std::lock_guard lock(sink_mutex);
        sink = current_sink;
    }
    if (sink)
        (*sink)(level, target, message);
}

void install_stderr_sink() {
    set_sink([](Level level, std::string_view target, std::string_view message) {
        // Views need not end in a null byte, hence the explicit lengths.
        std::fprintf(stderr, "%s %.*s: %.*s\n", level == Level::Error ? "ERROR" : "INFO",
                     static_cast<int>(target.size()), target.data(),
                     static_cast<int>(message.size()), message.data());
    });
}

}  // namespace kelmora::log
