#pragma once
// plugin:updater: check, download, install and download_and_install, over update::Updater. The
// page holds an offered update as a resource id (`rid`); progress events go to its channel.
#include <memory>

#include "shell/plugin.hpp"
#include "update/updater.hpp"

namespace kelmora::shell::plugins {

// The settings of this build: the configured manifest address and key, the running version and
// executable.
update::UpdaterSettings configured_updater_settings();

std::unique_ptr<Plugin> make_updater_plugin(update::UpdaterSettings settings);

}  // namespace kelmora::shell::plugins
