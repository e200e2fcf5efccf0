#pragma once
// The application: start-up and the shell-facing entry points.
#include <expected>
#include <filesystem>
#include <string>

#include "shell/shell.hpp"

namespace kelmora {

inline constexpr const char* kLibTarget = "kelmora_lib";

struct AppPaths {
    std::filesystem::path data_dir;
    std::filesystem::path images_dir;
    std::filesystem::path logos_dir;
    std::filesystem::path db_path;
};

// The start-up sequence. Runs once, before any call is delivered. An error is the fatal message
// with which the process ends.
std::expected<void, std::string> setup_app(shell::AppHandle app);

// Builds the run time and the desktop shell and runs the event loop; returns the exit code.
int run();

}  // namespace kelmora
