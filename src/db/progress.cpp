/*
 * Keeps the log entries of actions and the image rows attached to them. An entry is read in two
 * steps: its own row first, with no images, then the images looked up by the entry's id. The plain
 * reads run the second step once per entry, while latest_progress_of gathers the images of all its
 * entries in one statement and hands them out in memory. Creating and updating an entry both end
 * in get_progress, so their results are complete in the same way.
 */
#include "db/progress.hpp"

#include <ranges>

#include "db/partial_update.hpp"
#include "base/local_time.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"

namespace kelmora::db::progress {

namespace {

constexpr const char* kSelect =
    "SELECT id, action_id, content, occurred_at, created_at FROM action_progress";
// Shared by the list, the single latest entry and the batch, so that they agree on what is newest.
// The leading space is needed because the text is joined straight onto a condition. created_at
// only decides between entries with the same occurred_at.
constexpr const char* kNewestFirst = " ORDER BY occurred_at DESC, created_at DESC";

// Columns from `first` on: id, action_id, content, occurred_at, created_at.
sqlite::Result<ActionProgress> read_entry(const sqlite::Row& row, int first = 0) {
    // The images stay empty here, as they come from another table. With first = 2, id would be
    // read from column 2 and created_at from column 6.
    ActionProgress p;
    p.id = KELMORA_TRY(row.get<std::int64_t>(first));
    p.action_id = KELMORA_TRY(row.get<std::int64_t>(first + 1));
    p.content = KELMORA_TRY(row.get<std::string>(first + 2));
    p.occurred_at = KELMORA_TRY(row.get<std::string>(first + 3));
    p.created_at = KELMORA_TRY(row.get<std::string>(first + 4));
    return p;
}

// Needs entry.id to be set already, and replaces whatever images the entry held.
Result<void> fill_images(sqlite::Connection& c, ActionProgress& entry) {
    entry.images = KELMORA_TRY(list_progress_images(c, entry.id));
    return {};
}

// Ids as a JSON array, the one parameter of the statements that read many records at once.
std::string json_id_array(auto&& ids) {
    // Ids 3 and 8 give "[3,8]". No ids give "[]", for which json_each yields no rows.
    std::string out = "[";
    for (std::int64_t id : ids) {
        // A length above 1 means an id already follows the bracket, so a comma is due before every
        // id but the first.
        if (out.size() > 1)
            out += ',';
        out += std::to_string(id);
    }
    out += ']';
    return out;
}

}  // namespace

Result<ActionProgress> get_progress(sqlite::Connection& c, std::int64_t id) {
    // The lambda is needed because a default argument is lost when a function is passed on:
    // read_entry itself would have to be called with both arguments.
    auto entry = KELMORA_TRY(sqlite::query_row(
        c, cat(kSelect, " WHERE id = ?1"), [](const sqlite::Row& r) { return read_entry(r); }, id));
    KELMORA_TRY(fill_images(c, entry));
    return entry;
}

Result<std::vector<ActionProgress>> list_progress(sqlite::Connection& c, std::int64_t action_id) {
    static const std::string kSql = cat(kSelect, " WHERE action_id = ?1", kNewestFirst);
    auto entries = KELMORA_TRY(sqlite::query_map(
        c, kSql, [](const sqlite::Row& r) { return read_entry(r); }, action_id));
    // One more statement for each entry: 20 entries cost 21 statements in all.
    for (auto& entry : entries) KELMORA_TRY(fill_images(c, entry));
    return entries;
}

Result<std::optional<ActionProgress>> get_latest_progress(sqlite::Connection& c,
                                                          std::int64_t action_id) {
    static const std::string kSql = cat(kSelect, " WHERE action_id = ?1", kNewestFirst, " LIMIT 1");
    // An action without entries is an ordinary case here and gives an empty optional, for which no
    // images are looked up.
    auto entry = KELMORA_TRY(sqlite::query_optional(
        c, kSql, [](const sqlite::Row& r) { return read_entry(r); }, action_id));
    if (entry)
        KELMORA_TRY(fill_images(c, *entry));
    return entry;
}

Result<std::map<std::int64_t, ActionProgress>> latest_progress_of(
    sqlite::Connection& c, std::span<const std::int64_t> action_ids) {
    std::map<std::int64_t, ActionProgress> latest;
    // With nothing asked for, the database is not touched.
    if (action_ids.empty())
        return latest;
    // Each asked id picks its entry through the very statement get_latest_progress runs, so that
    // entries tied on both times resolve the same way in both.
    static const std::string kSql =
        cat("SELECT p.id, p.action_id, p.content, p.occurred_at, p.created_at "
            "FROM (SELECT DISTINCT value AS asked FROM json_each(?1)) "
            "JOIN action_progress p ON p.id = (SELECT id FROM action_progress "
            "WHERE action_id = asked",
            kNewestFirst, " LIMIT 1)");
    // For an action without entries the inner select gives NULL, which equals no id, so the action
    // drops out of the join and is missing from the map. Ids 4, 4 and 9, where 9 has no entries,
    // give one row, that of action 4.
    auto entries = KELMORA_TRY(sqlite::query_map(
        c, kSql, [](const sqlite::Row& r) { return read_entry(r); }, json_id_array(action_ids)));
    if (entries.empty())
        return latest;

    // Image rows know only their entry, while the result is keyed by action; this map leads from
    // the one to the other.
    std::map<std::int64_t, std::int64_t> action_of_entry;
    for (auto& entry : entries) {
        action_of_entry.emplace(entry.id, entry.action_id);
        // The asked ids are distinct and each picks at most one entry, so no action occurs twice
        // and no entry is dropped here.
        latest.emplace(entry.action_id, std::move(entry));
    }
    // The rows of an entry arrive oldest first, with the id settling equal times, and are appended
    // in that order below.
    auto images = KELMORA_TRY(sqlite::query_map(
        c,
        "SELECT id, progress_id, file_name, original_name, created_at FROM progress_images "
        "WHERE progress_id IN (SELECT value FROM json_each(?1)) "
        "ORDER BY progress_id, created_at ASC, id ASC",
        sqlite::read_record<ProgressImage>, json_id_array(std::views::keys(action_of_entry))));
    // Neither lookup can miss, since the statement returns only images of the entries in
    // action_of_entry. An image of entry 12, itself of action 4, goes 12 to 4 and then into the
    // images of latest[4].
    for (auto& image : images)
        latest.at(action_of_entry.at(image.progress_id)).images.push_back(std::move(image));
    return latest;
}

Result<ActionProgress> create_progress(sqlite::Connection& c, std::int64_t action_id,
                                       const CreateProgressInput& input) {
    // A given date is stored as it came, without a check of its form here.
    std::string date = input.occurred_at ? *input.occurred_at : local_date_today();
    KELMORA_TRY(sqlite::exec(c,
                             "INSERT INTO action_progress (action_id, content, occurred_at) VALUES "
                             "(?1, ?2, ?3)",
                             action_id, input.content, date));
    return get_progress(c, c.last_insert_rowid());
}

Result<ActionProgress> update_progress(sqlite::Connection& c, std::int64_t id,
                                       const UpdateProgressInput& input) {
    // The entry record carries no updated_at, so none is touched. action_id is not among the
    // columns set, so an entry stays with its action.
    PartialUpdate update("action_progress", TouchUpdatedAt::No);
    update.set_given("content = ?", input.content);
    update.set_given("occurred_at = ?", input.occurred_at);
    KELMORA_TRY(update.run(c, id));
    return get_progress(c, id);
}

Result<std::vector<SubtaskProgress>> list_subtask_progress(sqlite::Connection& c,
                                                           std::int64_t parent_id) {
    // Columns 5 and 6 follow the five that read_entry takes from 0 on. A column added to the entry
    // shifts both.
    auto read = [](const sqlite::Row& r) -> sqlite::Result<SubtaskProgress> {
        SubtaskProgress s;
        s.progress = KELMORA_TRY(read_entry(r));
        s.source_action_id = KELMORA_TRY(r.get<std::int64_t>(5));
        s.source_action_title = KELMORA_TRY(r.get<std::string>(6));
        return s;
    };
    // The entries of all subtasks form one list by time, not grouped by subtask. Entries of the
    // parent action itself are not part of it.
    auto entries = KELMORA_TRY(sqlite::query_map(
        c,
        "SELECT p.id, p.action_id, p.content, p.occurred_at, p.created_at, a.id, a.title "
        "FROM action_progress p JOIN actions a ON p.action_id = a.id WHERE a.parent_id = ?1 "
        "ORDER BY p.occurred_at DESC, p.created_at DESC",
        read, parent_id));
    for (auto& entry : entries) KELMORA_TRY(fill_images(c, entry.progress));
    return entries;
}

// An id without a row deletes nothing and still succeeds.
Result<void> delete_progress(sqlite::Connection& c, std::int64_t id) {
    KELMORA_TRY(sqlite::exec(c, "DELETE FROM action_progress WHERE id = ?1", id));
    return {};
}

// An entry without images gives an empty list, not an error.
Result<std::vector<ProgressImage>> list_progress_images(sqlite::Connection& c,
                                                        std::int64_t progress_id) {
    return KELMORA_TRY(
        sqlite::query_map(c,
                          "SELECT id, progress_id, file_name, original_name, created_at "
                          "FROM progress_images WHERE progress_id = ?1 ORDER BY created_at ASC",
                          sqlite::read_record<ProgressImage>, progress_id));
}

// Records the names only; the image file itself is not written or checked here.
Result<ProgressImage> add_progress_image(sqlite::Connection& c, std::int64_t progress_id,
                                         const std::string& file_name,
                                         const std::optional<std::string>& original_name) {
    KELMORA_TRY(sqlite::exec(c,
                             "INSERT INTO progress_images (progress_id, file_name, original_name) "
                             "VALUES (?1, ?2, ?3)",
                             progress_id, file_name, original_name));
    // Read back for the id and the creation time, which the insert does not supply.
    return KELMORA_TRY(
        sqlite::query_row(c,
                          "SELECT id, progress_id, file_name, original_name, created_at "
                          "FROM progress_images WHERE id = ?1",
                          sqlite::read_record<ProgressImage>, c.last_insert_rowid()));
}

// Removes the row alone; the file it names is left where it is.
Result<void> delete_progress_image(sqlite::Connection& c, std::int64_t id) {
    KELMORA_TRY(sqlite::exec(c, "DELETE FROM progress_images WHERE id = ?1", id));
    return {};
}

}  // namespace kelmora::db::progress
