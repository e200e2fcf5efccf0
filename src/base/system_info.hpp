#pragma once
// Facts about the running system that the OS plugin and the analytics client report.
#include <optional>
#include <string>

namespace kelmora {

// The locale of the messages as a BCP 47 tag ("de_DE.UTF-8" -> "de-DE"); nullopt for C / POSIX
// or when none is set.
std::optional<std::string> messages_locale();

struct OsRelease {
    std::string name = "Linux";  // NAME of os-release
    std::string version;         // VERSION_ID of os-release; empty when not given
};

OsRelease os_release();

}  // namespace kelmora
