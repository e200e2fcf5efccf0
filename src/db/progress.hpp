#pragma once
// The dated progress log of an action, and the images of its entries.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "error.hpp"
#include "record.hpp"
#include "sqlite/statement.hpp"

namespace kelmora::db::progress {

struct ProgressImage {
    std::int64_t id = 0;
    std::int64_t progress_id = 0;
    std::string file_name;
    std::optional<std::string> original_name;
    std::string created_at;
};
KELMORA_RECORD(ProgressImage, id, progress_id, file_name, original_name, created_at)

struct ActionProgress {
    std::int64_t id = 0;
    std::int64_t action_id = 0;
    std::string content;
    std::vector<ProgressImage> images;
    std::string occurred_at;
    std::string created_at;
};
KELMORA_RECORD(ActionProgress, id, action_id, content, images, occurred_at, created_at)

struct SubtaskProgress {
    ActionProgress progress;
    std::int64_t source_action_id = 0;
    std::string source_action_title;
};
KELMORA_RECORD(SubtaskProgress, progress, source_action_id, source_action_title)

// An absent or null occurred_at means today's local date.
struct CreateProgressInput {
    std::string content;
    std::optional<std::string> occurred_at;
};
KELMORA_RECORD(CreateProgressInput, content, occurred_at)

// Absent and null both keep the column.
struct UpdateProgressInput {
    std::optional<std::string> content;
    std::optional<std::string> occurred_at;
};
KELMORA_RECORD(UpdateProgressInput, content, occurred_at)

// Entries come newest first: by occurred_at, then by created_at, both descending.
Result<ActionProgress> get_progress(sqlite::Connection& c, std::int64_t id);
Result<std::vector<ActionProgress>> list_progress(sqlite::Connection& c, std::int64_t action_id);
Result<std::optional<ActionProgress>> get_latest_progress(sqlite::Connection& c,
                                                          std::int64_t action_id);
// The latest entry of each of `action_ids` that has one, chosen as get_latest_progress chooses
// it, with its images: one statement for the entries and one for their images, whatever the
// number of ids. Ids given twice are read once.
Result<std::map<std::int64_t, ActionProgress>> latest_progress_of(
    sqlite::Connection& c, std::span<const std::int64_t> action_ids);
Result<ActionProgress> create_progress(sqlite::Connection& c, std::int64_t action_id,
                                       const CreateProgressInput& input);
Result<ActionProgress> update_progress(sqlite::Connection& c, std::int64_t id,
                                       const UpdateProgressInput& input);
// Entries of the direct subtasks of `parent_id`, whatever their status.
Result<std::vector<SubtaskProgress>> list_subtask_progress(sqlite::Connection& c,
                                                           std::int64_t parent_id);
// The entry's image rows go with it.
Result<void> delete_progress(sqlite::Connection& c, std::int64_t id);

// Oldest first.
Result<std::vector<ProgressImage>> list_progress_images(sqlite::Connection& c,
                                                        std::int64_t progress_id);
Result<ProgressImage> add_progress_image(sqlite::Connection& c, std::int64_t progress_id,
                                         const std::string& file_name,
                                         const std::optional<std::string>& original_name);
Result<void> delete_progress_image(sqlite::Connection& c, std::int64_t id);

}  // namespace kelmora::db::progress
