#pragma once
// The files the start-up checks before the database is opened: the data folder, kelmora.db and
// its log files.
#include <filesystem>

#include "error.hpp"
#include "sqlite/connection.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db {

// Refuses a file SQLite would take for a new database or could not read, before anything
// writes to it: a missing or empty file beside a non-empty write-ahead log (a lost or damaged
// file whose changes the log still holds), and a file that does not begin with the SQLite
// header. A new database is made only where neither file holds data.
sqlite::Result<void> check_startup_database_file(const std::filesystem::path& path);

// Creates the data directory with its parents, and makes it and everything in it its owner's
// alone (folders 0700, files 0600 at most).
Result<void> create_data_dir(const std::filesystem::path& app_data_dir);

// Every write of the program needs the data folder and the database file (with its log files)
// writable: the start-up checks that before anything else, so that it fails with the reason
// instead of running on and failing every save.
Result<void> check_writable(const std::filesystem::path& app_data_dir,
                            const std::filesystem::path& db_file);
// The same for an open connection: SQLite opens a file it cannot write read-only, silently.
Result<void> check_writable(sqlite::Connection& conn, const std::filesystem::path& db_file);

}  // namespace kelmora::db
