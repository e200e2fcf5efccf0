/*
 * Connects the collection commands to the functions in db::collections, passing each a database
 * connection inside a closure. Reads use with_connection and changes use with_transaction. The
 * store's Result is what the closures return, so its values and errors come back through those
 * helpers.
 */
#include "commands/collections.hpp"

namespace kelmora::commands {

namespace co = db::collections;

Result<std::vector<co::Collection>> list_collections(const AppState& state) {
    return with_connection(state, [](sqlite::Connection& c) { return co::list_collections(c); });
}

Result<co::Collection> get_collection(const AppState& state, std::int64_t id) {
    return with_connection(state, [&](sqlite::Connection& c) { return co::get_collection(c, id); });
}

Result<co::Collection> create_collection(const AppState& state, co::CreateCollectionInput input) {
    // The closure borrows `input` by reference, which is enough because the parameter lives until
    // the helper has returned.
    return with_transaction(state,
                            [&](sqlite::Connection& c) { return co::create_collection(c, input); });
}

Result<co::Collection> update_collection(const AppState& state, std::int64_t id,
                                         co::UpdateCollectionInput input) {
    return with_transaction(
        state, [&](sqlite::Connection& c) { return co::update_collection(c, id, input); });
}

Result<void> delete_collection(const AppState& state, std::int64_t id) {
    return with_transaction(state,
                            [&](sqlite::Connection& c) { return co::delete_collection(c, id); });
}

Result<void> reorder_collections(const AppState& state,
                                 std::vector<co::ReorderCollectionInput> items) {
    // The whole list goes to the store in one transaction call, not one call per item, so the new
    // order is handled as a single change.
    return with_transaction(
        state, [&](sqlite::Connection& c) { return co::reorder_collections(c, items); });
}

Result<co::CollectionStats> get_collection_stats(const AppState& state,
                                                 std::int64_t collection_id) {
    return with_connection(
        state, [&](sqlite::Connection& c) { return co::get_collection_stats(c, collection_id); });
}

}  // namespace kelmora::commands
