/*
 * Key-value access to the settings table; an absent key is a successful read that holds nullopt,
 * not an error.
 */
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::settings {

Result<std::optional<std::string>> get_setting(sqlite::Connection& c, std::string_view key);
Result<void> set_setting(sqlite::Connection& c, std::string_view key, std::string_view value);

}  // namespace kelmora::db::settings
