#pragma once
// Indices that the statistics read by (the insights, the report period data, the collection
// counts), made at every open of the database.
#include <span>
#include <string_view>

#include "sqlite/connection.hpp"

namespace kelmora::db {

struct StatisticsIndex {
    std::string_view table;
    std::string_view name;
    std::string_view on;  // what follows ON in its CREATE INDEX
};

std::span<const StatisticsIndex> statistics_indices();

// Makes the indices where they are missing. They only speed up reads, so they are not part of
// the schema's version: a file of any version gets them when it is opened, a restored older file
// included, and older programs read such a file as before. An index that cannot be made is
// logged and left out; the program works without it.
void add_statistics_indices(sqlite::Connection& c);

}  // namespace kelmora::db
