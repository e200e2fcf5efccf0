#pragma once
// The backup settings and their file, backup_config.json in the application data directory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "error.hpp"
#include "json/writer.hpp"
#include "record.hpp"

namespace kelmora::backup {

inline constexpr const char* kLogTarget = "kelmora_lib::backup";
inline constexpr const char* kConfigFileName = "backup_config.json";

struct BackupConfig {
    bool enabled = false;
    std::optional<std::string> backupDir;
    std::uint32_t intervalHours = 24;
    std::uint32_t maxBackups = 7;
    std::optional<std::string> lastBackupAt;
};
KELMORA_RECORD(BackupConfig, enabled, backupDir, intervalHours, maxBackups, lastBackupAt)

// A flat record as pretty JSON: one key per line, indented by two spaces, no final line break.
template <Record T>
std::string pretty_json(const T& record) {
    std::string out = "{";
    bool first = true;
    boost::mp11::mp_for_each<boost::describe::describe_members<T, boost::describe::mod_public>>(
        [&](auto member) {
            out += first ? "\n  " : ",\n  ";
            first = false;
            json::write_json_string(out, member.name);
            out += ": ";
            json::write_json(out, record.*member.pointer);
        });
    out += "\n}";
    return out;
}

// The settings stored in `dir`, read field by field: a field that is missing or odd (of another
// type, out of range, a relative folder) takes its default and is logged, the others stand. A
// file that cannot be read at all gives the defaults, logged.
BackupConfig load_backup_config(const std::filesystem::path& dir);

// Writes the settings into `dir` (created with its parents), replacing the file in one step. A
// file there that cannot be read is first kept beside it as "backup_config.json.broken".
Result<void> save_backup_config(const std::filesystem::path& dir, const BackupConfig& config);

}  // namespace kelmora::backup
