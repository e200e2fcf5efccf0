#pragma once
// Checks on a database file that came from outside (a backup being restored): is it ours, and
// after opening and migrating, does it hold every table and column the program uses.
#include <string>

#include "sqlite/connection.hpp"

namespace kelmora::db {

// Ours: a settings table whose schema_version is from 1 to the current version, and the tables
// every version has, and no trigger, view or index that the program does not make. The error says
// what is wrong, naming a foreign object.
std::expected<void, std::string> check_own_database(sqlite::Connection& c);

// Every table and column of the current schema is present (extra ones are allowed).
std::expected<void, std::string> check_current_schema(sqlite::Connection& c);

}  // namespace kelmora::db
