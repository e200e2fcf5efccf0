#pragma once
// Opening kelmora.db and bringing its schema to the current version.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "db/data_files.hpp"
#include "error.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db {

inline constexpr std::int32_t CURRENT_SCHEMA_VERSION = 15;
inline constexpr const char* kLogTarget = "kelmora_lib::db";
// The connection's page cache (KiB) and the most of the file it maps (bytes).
inline constexpr std::int64_t kCacheKib = 64 * 1024;
inline constexpr std::int64_t kMmapBytes = std::int64_t{512} * 1024 * 1024;

// Opens (creating when absent) the database after `check_startup_database_file`, migrates it and
// switches foreign keys on.
sqlite::Result<sqlite::Connection> init_db(const std::filesystem::path& path);

sqlite::Result<std::int32_t> get_schema_version(sqlite::Connection& c);
sqlite::Result<void> run_migrations(sqlite::Connection& c);
sqlite::Result<void> set_schema_version(sqlite::Connection& c, std::string_view version);
sqlite::Result<void> migrate_v13(sqlite::Connection& c);
sqlite::Result<void> migrate_v14(sqlite::Connection& c);
sqlite::Result<void> migrate_v15(sqlite::Connection& c);

// Runs the steps above `from` (and step 1 when `from` <= 0) up to `to`, without a transaction
// or the version row; tests use it to build files of older versions.
sqlite::Result<void> run_steps(sqlite::Connection& c, std::int32_t from, std::int32_t to);

}  // namespace kelmora::db
