/*
 * Loads and saves the backup settings as one JSON file in a given folder. Loading reports no
 * failure to its caller: without a readable file the defaults hold, and a bad field falls back
 * alone. Saving moves an unreadable file aside before it writes the new one. Both rely on
 * `parse_config`, so they agree on what counts as unreadable.
 */
#include "backup/config.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <boost/describe/members.hpp>
#include <boost/mp11/algorithm.hpp>

#include "base/files.hpp"
#include "base/utf8.hpp"
#include "ipc/decode.hpp"
#include "json/parse.hpp"
#include "log.hpp"
#include "util.hpp"

namespace kelmora::backup {

namespace {

// The file's text, or why it cannot be read.
std::expected<std::string, std::string> read_config_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected(std::string("it cannot be opened"));
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        return std::unexpected(std::string("it cannot be read"));
    return text.str();
}

// The file's JSON object, or why it holds none.
std::expected<json::ParsedJson, std::string> parse_config(const std::filesystem::path& path) {
    auto text = read_config_text(path);
    if (!text)
        return std::unexpected(std::move(text.error()));
    auto parsed = json::parse_json(*text);
    if (!parsed)
        return std::unexpected(cat("it holds no JSON: ", parsed.error()));
    // An array or a number is valid JSON but has no fields; `load_backup_config` calls `as_object`
    // on the strength of this check.
    if (!parsed->value.is_object())
        return std::unexpected(std::string("it holds no JSON object"));
    return std::move(*parsed);
}

// A stored folder is an absolute path: a relative one would name a folder relative to wherever
// the program was started.
bool acceptable_field(const BackupConfig& config, std::string_view field) {
    // Unset and empty both pass; a relative path such as "backups" does not.
    if (field == "backupDir")
        return !config.backupDir || config.backupDir->empty() ||
               std::filesystem::path(*config.backupDir).is_absolute();
    return true;
}

}  // namespace

BackupConfig load_backup_config(const std::filesystem::path& dir) {
    auto path = dir / kConfigFileName;
    // A missing file is no error, so the defaults hold without a log entry.
    if (!exists_at(path))
        return {};
    auto parsed = parse_config(path);
    if (!parsed) {
        log::error(kLogTarget, cat("The backup settings file ", path_text(path),
                                   " cannot be read (", parsed.error(),
                                   "); the defaults hold, and the file is kept aside as ",
                                   kConfigFileName, ".broken before it is next written"));
        return {};
    }
    // Field by field: an odd field takes its default, the others stand.
    const auto& object = parsed->value.as_object();
    BackupConfig config;
    // Runs the lambda once for each public member, with the member's name as the JSON key, so a
    // field added to the described struct is loaded without a change here.
    boost::mp11::mp_for_each<
        boost::describe::describe_members<BackupConfig, boost::describe::mod_public>>(
        [&](auto member) {
            using Field = std::remove_cvref_t<decltype(config.*member.pointer)>;
            const auto* value = object.if_contains(member.name);
            // Leaves the lambda, not the function: an absent key keeps its default and the next
            // member follows.
            if (!value)
                return;
            // With a key given twice it is unclear which value was meant, so neither is used.
            // Duplicates with a non-empty path are passed over.
            bool twice = std::ranges::any_of(parsed->duplicates, [&](const auto& d) {
                return d.path.empty() && d.key == member.name;
            });
            auto decoded = ipc::decode<Field>(*value);
            std::string why = twice ? std::string("it is given twice")
                              : !decoded ? decoded.error()
                                         : std::string();
            // No reason so far means that decoding succeeded, so `decoded` may be dereferenced.
            if (why.empty()) {
                // The check looks at the whole config, so the value is put in first and taken back
                // if turned down: "backups" as `backupDir` gives way to the default, and the
                // reason is logged.
                auto kept = config.*member.pointer;
                config.*member.pointer = std::move(*decoded);
                if (acceptable_field(config, member.name))
                    return;
                config.*member.pointer = std::move(kept);
                why = "it is not an absolute path";
            }
            log::error(kLogTarget, cat("The backup setting \"", member.name, "\" of ",
                                       path_text(path), " takes its default: ", why));
        });
    return config;
}

Result<void> save_backup_config(const std::filesystem::path& dir, const BackupConfig& config) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return std::unexpected(
            AppError::other(cat("Failed to create config directory: ", ec.message())));
    auto path = dir / kConfigFileName;
    // A file that cannot be read may hold what the user would want back: it is kept aside
    // rather than written over.
    if (std::filesystem::is_regular_file(path, ec) && !parse_config(path)) {
        auto aside = path;
        aside += ".broken";
        // The rename replaces an earlier file of that name, so just the latest unreadable one is
        // kept.
        std::filesystem::rename(path, aside, ec);
        // Stopping here leaves the unreadable file in place; the write below would replace it.
        if (ec)
            return std::unexpected(AppError::other(cat("Failed to keep the unreadable ",
                                                       path_text(path), " aside: ", ec.message())));
        log::error(kLogTarget, cat("Kept the unreadable backup settings file as ", path_text(aside)));
    }
    // Written from `config` alone: keys in the old file that the struct lacks are not carried
    // over.
    auto written = replace_file(path, pretty_json(config));
    if (!written)
        return std::unexpected(
            AppError::other(cat("Failed to write backup config: ", written.error())));
    return {};
}

}  // namespace kelmora::backup
