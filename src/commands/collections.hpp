/*
 * Declares the commands that read, change, order and count up collections. Creating and updating
 * return the collection itself, while deleting and reordering report just success or an error.
 */
#pragma once
// Collection commands: thin wrappers that lock the database around one store call.
#include <cstdint>
#include <vector>

#include "db/collections.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

Result<std::vector<db::collections::Collection>> list_collections(const AppState& state);
Result<db::collections::Collection> get_collection(const AppState& state, std::int64_t id);
Result<db::collections::Collection> create_collection(const AppState& state,
                                                      db::collections::CreateCollectionInput input);
// `id` is separate from the input because it selects the collection, whereas the input describes
// the change.
Result<db::collections::Collection> update_collection(const AppState& state, std::int64_t id,
                                                      db::collections::UpdateCollectionInput input);
Result<void> delete_collection(const AppState& state, std::int64_t id);
// Takes the items together so that they can share one transaction.
Result<void> reorder_collections(const AppState& state,
                                 std::vector<db::collections::ReorderCollectionInput> items);
Result<db::collections::CollectionStats> get_collection_stats(const AppState& state,
                                                              std::int64_t collection_id);

}  // namespace kelmora::commands
