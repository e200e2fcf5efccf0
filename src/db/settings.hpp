#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "error.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::settings {

Result<std::optional<std::string>> get_setting(sqlite::Connection& c, std::string_view key);
Result<void> set_setting(sqlite::Connection& c, std::string_view key, std::string_view value);

// The settings read through it, kept for as long as the connection has changed no row since
// they were read, so that a setting read again costs no statement and no file lock. It holds
// for a connection that is the only writer of its file (the program's one connection), and is
// used only while that connection's lock is held.
class SettingsCache {
  public:
    Result<std::optional<std::string>> get(sqlite::Connection& c, std::string_view key);

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    // The page names the keys; past this many the cache starts again.
    static constexpr std::size_t kLimit = 256;
    std::int64_t changes_ = -1;  // the connection's change count when the values were read
    std::unordered_map<std::string, std::optional<std::string>, Hash, std::equal_to<>> values_;
};

}  // namespace kelmora::db::settings
