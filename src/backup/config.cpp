#include "backup/config.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/files.hpp"
#include "ipc/decode.hpp"
#include "json/parse.hpp"
#include "util.hpp"

namespace kelmora::backup {

BackupConfig load_backup_config(const std::filesystem::path& dir) {
    auto path = dir / kConfigFileName;
    if (!exists_at(path))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        return {};
    // A key given twice makes the file as unusable as any other decoding failure.
    auto parsed = json::parse_json(text.str());
    if (!parsed || !parsed->duplicates.empty())
        return {};
    auto config = ipc::decode<BackupConfig>(parsed->value);
    if (!config)
        return {};
    return *config;
}

Result<void> save_backup_config(const std::filesystem::path& dir, const BackupConfig& config) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return std::unexpected(
            AppError::other(cat("Failed to create config directory: ", ec.message())));
    auto written = replace_file(dir / kConfigFileName, pretty_json(config));
    if (!written)
        return std::unexpected(
            AppError::other(cat("Failed to write backup config: ", written.error())));
    return {};
}

}  // namespace kelmora::backup
