/*
 * Loads each store's JSON object from its file once and writes the whole object back on every
 * save. StorePlugin::open hands out one shared Store per resolved path, and both set_and_save and
 * save reach the file through save_locked, which expects its caller to hold the store's lock. The
 * flag keep_unreadable_ carries a failed load from the constructor to a later save, which moves
 * the old file aside before replacing it. The plugin's mutex guards the list of stores; each
 * store's own mutex guards its entries and that flag.
 */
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
#include "base/unique_fd.hpp"
#include "util.hpp"

namespace kelmora::shell::plugins {

namespace fs = std::filesystem;

namespace {

// Recurses with the depth of the value being written. The caller has already placed the start of
// the value, so only inner lines and the closing bracket are indented here: at depth 0, members
// get two blanks and the closing brace none; an array inside a member indents its elements by
// four.
void write_pretty(std::string& out, const boost::json::value& v, std::size_t depth) {
    auto indent = [&](std::size_t d) { out.append(2 * d, ' '); };
    if (v.is_object()) {
        const auto& obj = v.get_object();
        if (obj.empty()) {
            out += "{}";
            return;
        }
        // Pointers are sorted, which copies no values and leaves the const object untouched.
        // Iteration alone would follow the order in which the keys were inserted.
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

// The wording of a failed replacement of the store file at `path`.
std::string replace_failure(const ReplaceError& error, const fs::path& path) {
    return describe(error, path,
                    {.create = "cannot create a file in {folder}: {error}",
                     .mode = "cannot restrict {path}: {error}",
                     .write = "cannot write {path}: {error}",
                     .short_write = "cannot write {path}: {error}",
                     .rename = "cannot replace {path}: {error}",
                     .sync_folder = "cannot write {folder}: {error}"});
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
    // An empty file does not parse either, so it is treated like a broken one or one that holds an
    // array. The flag makes save_locked keep that file before a new one takes its name.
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
    // The copy is made under the lock, because a later set_and_save could invalidate a reference
    // into the entries.
    if (const auto* v = entries_.if_contains(key))
        return *v;
    return std::nullopt;
}

std::expected<void, std::string> Store::set_and_save(std::string_view key,
                                                     boost::json::value value) {
    std::lock_guard lock(mutex_);
    // Copying all entries covers both ways back after a failure: a key that was new disappears
    // again, and one that existed regains its old value.
    auto previous = entries_;
    entries_[key] = std::move(value);
    auto saved = save_locked();
    if (saved)
        return {};
    entries_ = std::move(previous);
    // The new file was renamed into place before the failure: the previous values go back.
    if (saved.error().file_replaced)
        (void)save_locked();
    return std::unexpected(std::move(saved.error().text));
}

std::expected<void, std::string> Store::save() {
    std::lock_guard lock(mutex_);
    auto saved = save_locked();
    if (!saved)
        return std::unexpected(std::move(saved.error().text));
    return {};
}

// Written through a temporary file beside it, so that a crash leaves either the old file or the
// new one; only the owner may read the result.
std::expected<void, Store::SaveFailure> Store::save_locked() {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec)
        return std::unexpected(
            SaveFailure{cat("cannot create ", path_.parent_path(), ": ", ec.message())});
    fs::path aside = path_;
    aside += ".broken";
    bool put_aside = false;
    if (keep_unreadable_ && fs::exists(path_, ec)) {
        fs::rename(path_, aside, ec);
        if (ec)
            return std::unexpected(SaveFailure{
                cat("cannot keep the unreadable ", path_, " as ", aside, ": ", ec.message())});
        put_aside = true;
    }
    auto replaced = replace_file_atomically(path_, pretty_json(boost::json::value(entries_)),
                                            {.unique_tag = ".", .mode = 0600});
    // The folder is flushed after the rename, so a failure at that step means the new text already
    // stands at the path. Moving the unreadable file back is right only for earlier failures, as
    // it would otherwise overwrite the new file.
    bool in_place = replaced || replaced.error().step == ReplaceError::Step::SyncFolder;
    if (put_aside && !in_place) {
        // The unreadable file stays where it was, to be kept aside by the next save.
        fs::rename(aside, path_, ec);
        return std::unexpected(SaveFailure{replace_failure(replaced.error(), path_)});
    }
    if (put_aside)
        log::error(kStoreLogTarget, cat("Kept the unreadable store file as ", aside));
    // By now the unreadable file is aside with the new one in place, or there was none to keep, so
    // later saves replace the file directly.
    keep_unreadable_ = false;
    if (!replaced)
        return std::unexpected(SaveFailure{replace_failure(replaced.error(), path_), in_place});
    return {};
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
    // Each component is checked, not the resolved result: "sub/a.json" passes, while "a/../b" is
    // refused although it would stay inside the directory.
    for (const auto& part : name)
        if (part == "..")
            plain = false;
    if (!plain)
        return std::unexpected(cat("not a file name inside the data directory: ", file));
    auto dir = shell.app_data_dir();
    if (!dir)
        return std::unexpected(dir.error());
    fs::path path = *dir / name;
    // Held through the search, the load and the insertion. Otherwise two threads opening the same
    // file could each create a Store and overwrite the other's changes.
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
        // The list is copied so that opening a store need not wait for the file writes; the shared
        // pointers keep the stores alive meanwhile.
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
    // The cast gives null both for a null result and for a plugin of another type, so both end in
    // the same error.
    auto* plugin = dynamic_cast<StorePlugin*>(shell.plugins().find("store"));
    if (!plugin)
        return std::unexpected(std::string("the key/value store plugin is not registered"));
    return plugin->open(shell, file);
}

}  // namespace kelmora::shell::plugins
