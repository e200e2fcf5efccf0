#include "shell/plugins/store.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <boost/json/parse.hpp>

#include "base/files.hpp"
#include "json/writer.hpp"
#include "log.hpp"
#include "shell/shell.hpp"
#include "unique_fd.hpp"
#include "util.hpp"

namespace kelmora::shell::plugins {

namespace fs = std::filesystem;

namespace {

void write_pretty(std::string& out, const boost::json::value& v, std::size_t depth) {
    auto indent = [&](std::size_t d) { out.append(2 * d, ' '); };
    if (v.is_object()) {
        const auto& obj = v.get_object();
        if (obj.empty()) {
            out += "{}";
            return;
        }
        std::vector<const boost::json::key_value_pair*> members;
        for (const auto& kv : obj) members.push_back(&kv);
        std::sort(members.begin(), members.end(),
                  [](auto* a, auto* b) { return a->key() < b->key(); });
        out += "{\n";
        for (std::size_t i = 0; i < members.size(); ++i) {
            indent(depth + 1);
            json::write_json_string(out, members[i]->key());
            out += ": ";
            write_pretty(out, members[i]->value(), depth + 1);
            out += i + 1 < members.size() ? ",\n" : "\n";
        }
        indent(depth);
        out += '}';
    } else if (v.is_array()) {
        const auto& arr = v.get_array();
        if (arr.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < arr.size(); ++i) {
            indent(depth + 1);
            write_pretty(out, arr[i], depth + 1);
            out += i + 1 < arr.size() ? ",\n" : "\n";
        }
        indent(depth);
        out += ']';
    } else {
        json::write_json_value(out, v);
    }
}

// Writes `text` to `path` through a temporary file beside it, so that a crash leaves either the
// old file or the new one; only the owner may read the result.
std::expected<void, std::string> replace_file(const fs::path& path, std::string_view text) {
    auto replaced = replace_file_atomically(path, text, {.unique_tag = ".", .mode = 0600});
    if (replaced)
        return {};
    return std::unexpected(describe(replaced.error(), path,
                                    {.create = "cannot create a file in {folder}: {error}",
                                     .mode = "cannot restrict {path}: {error}",
                                     .write = "cannot write {path}: {error}",
                                     .short_write = "cannot write {path}: {error}",
                                     .rename = "cannot replace {path}: {error}",
                                     .sync_folder = "cannot write {folder}: {error}"}));
}

}  // namespace

std::string pretty_json(const boost::json::value& value) {
    std::string out;
    write_pretty(out, value, 0);
    return out;
}

Store::Store(fs::path path) : path_(std::move(path)) {
    std::error_code ec;
    if (!fs::exists(path_, ec))
        return;
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    boost::system::error_code parse_ec;
    auto parsed = boost::json::parse(text.str(), parse_ec);
    if (in.bad() || !in.is_open() || parse_ec || !parsed.is_object()) {
        keep_unreadable_ = true;
        log::error(kStoreLogTarget,
                   cat("The store file ", path_, " holds no JSON object; it starts empty"));
        return;
    }
    entries_ = std::move(parsed.get_object());
}

std::optional<boost::json::value> Store::get(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (const auto* v = entries_.if_contains(key))
        return *v;
    return std::nullopt;
}

void Store::set(std::string_view key, boost::json::value value) {
    std::lock_guard lock(mutex_);
    entries_[key] = std::move(value);
}

std::expected<void, std::string> Store::save() {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec)
        return std::unexpected(cat("cannot create ", path_.parent_path(), ": ", ec.message()));
    if (keep_unreadable_) {
        fs::path aside = path_;
        aside += ".broken";
        if (fs::exists(path_, ec)) {
            fs::rename(path_, aside, ec);
            if (ec)
                return std::unexpected(
                    cat("cannot keep the unreadable ", path_, " as ", aside, ": ", ec.message()));
            log::error(kStoreLogTarget, cat("Kept the unreadable store file as ", aside));
        }
        keep_unreadable_ = false;
    }
    return replace_file(path_, pretty_json(boost::json::value(entries_)));
}

bool StorePlugin::handle(const PluginCall&) {
    return false;
}

void StorePlugin::before_exit() {
    save_all();
}

std::expected<std::shared_ptr<Store>, std::string> StorePlugin::open(const Shell& shell,
                                                                     std::string_view file) {
    fs::path name(file);
    bool plain = !name.empty() && name.is_relative();
    for (const auto& part : name)
        if (part == "..")
            plain = false;
    if (!plain)
        return std::unexpected(cat("not a file name inside the data directory: ", file));
    auto dir = shell.app_data_dir();
    if (!dir)
        return std::unexpected(dir.error());
    fs::path path = *dir / name;
    std::lock_guard lock(mutex_);
    for (const auto& store : stores_)
        if (store->path() == path)
            return store;
    auto store = std::make_shared<Store>(path);
    stores_.push_back(store);
    return store;
}

void StorePlugin::save_all() {
    std::vector<std::shared_ptr<Store>> stores;
    {
        std::lock_guard lock(mutex_);
        stores = stores_;
    }
    for (const auto& store : stores)
        if (auto ok = store->save(); !ok)
            log::error(kStoreLogTarget, cat("Failed to save ", store->path(), ": ", ok.error()));
}

std::unique_ptr<Plugin> make_store_plugin() {
    return std::make_unique<StorePlugin>();
}

std::expected<std::shared_ptr<Store>, std::string> open_store(Shell& shell, std::string_view file) {
    auto* plugin = dynamic_cast<StorePlugin*>(shell.plugins().find("store"));
    if (!plugin)
        return std::unexpected(std::string("the key/value store plugin is not registered"));
    return plugin->open(shell, file);
}

}  // namespace kelmora::shell::plugins
