#pragma once
// Opening kelmora.db and bringing its schema to the current version.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "error.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db {

inline constexpr std::int32_t CURRENT_SCHEMA_VERSION = 15;
inline constexpr const char* kLogTarget = "kelmora_lib::db";

// Refuses a file SQLite would take for a new database or could not read, before anything
// writes to it: a missing or empty file beside a non-empty write-ahead log (a lost or damaged
// file whose changes the log still holds), and a file that does not begin with the SQLite
// header. A new database is made only where neither file holds data.
sqlite::Result<void> check_database_file(const std::filesystem::path& path);

// Opens (creating when absent) the database after `check_database_file`, migrates it and
// switches foreign keys on.
sqlite::Result<sqlite::Connection> init_db(const std::filesystem::path& path);

// Creates the data directory with its parents.
Result<void> create_data_dir(const std::filesystem::path& app_data_dir);

// Every write of the program needs the data folder and the database file (with its log files)
// writable: the start-up checks that before anything else, so that it fails with the reason
// instead of running on and failing every save.
Result<void> check_writable(const std::filesystem::path& app_data_dir,
                            const std::filesystem::path& db_file);
// The same for an open connection: SQLite opens a file it cannot write read-only, silently.
Result<void> check_writable(sqlite::Connection& conn, const std::filesystem::path& db_file);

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
