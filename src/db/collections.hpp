#pragma once
// Collections: named, coloured groups of projects, and their statistics. Membership lives on the
// project side (`projects.collection_id`).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::collections {

struct Collection {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> color;
    std::optional<std::string> description;
    std::int32_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
};
KELMORA_RECORD(Collection, id, name, color, description, sort_order, created_at, updated_at)

// Action counts by status; `waiting` comes before `blocked` here.
struct CollectionActionStats {
    std::int32_t inbox = 0;
    std::int32_t ready = 0;
    std::int32_t doing = 0;
    std::int32_t waiting = 0;
    std::int32_t blocked = 0;
    std::int32_t done = 0;
    std::int32_t dropped = 0;
};
KELMORA_RECORD(CollectionActionStats, inbox, ready, doing, waiting, blocked, done, dropped)

struct CollectionStats {
    std::int32_t project_count = 0;
    CollectionActionStats action_stats;
};
KELMORA_RECORD(CollectionStats, project_count, action_stats)

struct CreateCollectionInput {
    std::string name;
    std::optional<std::string> color;
    std::optional<std::string> description;
};
KELMORA_RECORD(CreateCollectionInput, name, color, description)

// Absent and null both leave a field unchanged; the empty `description` clears it.
struct UpdateCollectionInput {
    std::optional<std::string> name;
    std::optional<std::string> color;
    std::optional<std::string> description;
    std::optional<std::int32_t> sort_order;
};
KELMORA_RECORD(UpdateCollectionInput, name, color, description, sort_order)

// One item of a reorder: the row and its new place.
struct ReorderCollectionInput {
    std::int64_t id = 0;
    SortOrder sort_order;
};
KELMORA_RECORD(ReorderCollectionInput, id, sort_order)

Result<Collection> get_collection(sqlite::Connection& c, std::int64_t id);
Result<std::vector<Collection>> list_collections(sqlite::Connection& c);
Result<Collection> create_collection(sqlite::Connection& c, const CreateCollectionInput& input);
Result<Collection> update_collection(sqlite::Connection& c, std::int64_t id,
                                     const UpdateCollectionInput& input);
Result<void> delete_collection(sqlite::Connection& c, std::int64_t id);
Result<void> reorder_collections(sqlite::Connection& c,
                                 const std::vector<ReorderCollectionInput>& items);
// An id that names no collection gives all zeros.
Result<CollectionStats> get_collection_stats(sqlite::Connection& c, std::int64_t collection_id);

}  // namespace kelmora::db::collections
