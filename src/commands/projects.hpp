#pragma once
// Project commands and the project logo files in the `logos` folder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_handle.hpp"
#include "db/projects.hpp"
#include "error.hpp"
#include "state.hpp"

namespace kelmora::commands {

Result<std::vector<db::projects::Project>> list_projects(const AppState& state,
                                                         std::optional<bool> include_archived);

// Copies the picked image into the logos folder under a new name; answers "image:<name>".
Result<std::string> upload_project_logo(AppHandle app, std::string file_path);
Result<void> delete_project_logo(AppHandle app, std::string file_name);
Result<std::string> get_logo_path(AppHandle app, std::string file_name);
// Whether the logos folder holds a regular file of that name, so that the page draws a missing
// logo as the dot without asking the asset protocol for it.
Result<bool> project_logo_exists(AppHandle app, std::string file_name);

}  // namespace kelmora::commands
