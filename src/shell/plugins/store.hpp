#pragma once
// plugin:store: key/value store files in the application data directory. Within one process
// every open of a file gives the same store, read from the file at the first open; every store
// that was opened is saved once more when the program exits. The page calls none of its
// commands: the backend reaches it directly.
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "shell/plugin.hpp"

namespace kelmora::shell {
class Shell;
}

namespace kelmora::shell::plugins {

inline constexpr std::string_view kStoreLogTarget = "kelmora_lib::shell::store";

class Store {
  public:
    // The contents of `path`: an empty store when the file is missing, cannot be read or holds
    // no JSON object.
    explicit Store(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }
    // A copy of the value of `key`.
    std::optional<boost::json::value> get(std::string_view key) const;
    // Sets `key` and saves at once. A save that fails leaves the store as it was, in memory and
    // in its file: a refused change must not come back in a later read or the save at exit.
    std::expected<void, std::string> set_and_save(std::string_view key, boost::json::value value);
    // Writes every key to the file (mode 0600, through a temporary file and a rename), creating
    // the folder when it is missing. A file that was there but could not be read is kept beside
    // it as "<name>.broken" first.
    std::expected<void, std::string> save();

  private:
    struct SaveFailure {
        std::string text;
        bool file_replaced = false;  // the new file is in place, only its folder was not flushed
    };
    // save() for a holder of the lock.
    std::expected<void, SaveFailure> save_locked();

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    boost::json::object entries_;
    bool keep_unreadable_ = false;
};

// The file text of a store: pretty-printed with two blanks per level, keys of every object in
// byte order, non-ASCII characters as they are, no line feed after the closing brace.
std::string pretty_json(const boost::json::value& value);

class StorePlugin : public Plugin {
  public:
    std::string_view name() const override { return "store"; }
    bool handle(const PluginCall& call) override;
    void before_exit() override;

    // The store of `file`, a relative name resolved against the application data directory.
    std::expected<std::shared_ptr<Store>, std::string> open(const Shell& shell,
                                                            std::string_view file);
    // Saves every store opened so far; failures are logged.
    void save_all();

  private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<Store>> stores_;
};

std::unique_ptr<Plugin> make_store_plugin();

// The store of `file` through the shell's store plugin.
std::expected<std::shared_ptr<Store>, std::string> open_store(Shell& shell, std::string_view file);

}  // namespace kelmora::shell::plugins
