#pragma once
// The application context: the configuration, the permission set and the embedded page, built
// once at start on a thread of its own before the desktop shell is built.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "shell/app_config.hpp"
#include "shell/permissions.hpp"
#include "shell/web_assets.hpp"

namespace kelmora::shell {

struct AppContext {
    const AppConfig* config = nullptr;
    const CapabilitySet* capabilities = nullptr;
    std::span<const WebAsset> assets;
    std::string csp;  // the configured policy with the page's script hashes
    // The program's icon in every size, PNG, the 32 x 32 first: the window's default icon.
    std::array<std::span<const std::uint8_t>, 3> window_icon_pngs;
};

AppContext build_app_context(std::span<const WebAsset> assets);

struct ContextFailure {
    bool thread_not_created = false;  // else: the build ended abnormally (it threw)
    std::string error;
};

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// Runs `build` on a new thread ("app-context") with an 8 MiB stack and waits for it.
std::expected<AppContext, ContextFailure> build_on_context_thread(
    std::function<AppContext()> build);

}  // namespace kelmora::shell
