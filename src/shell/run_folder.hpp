#pragma once
// This run's own folder under the user's runtime folder, for the files the desktop hands to
// others by path (the tray glyph, the web process's extension). Made with mkdtemp, so it is
// ours alone (0700) and no earlier run's leftovers are in it; removed when the run ends.
//
// A run that is killed cannot remove its folder, and without XDG_RUNTIME_DIR the parent is the
// user's cache folder, which nobody clears at logout. So each run holds a lock on its folder for
// as long as it lives (the system drops it however the run ends), and making a folder first
// removes the folders of the runs whose lock is free.
#include <expected>
#include <filesystem>
#include <string>
#include <utility>

#include "base/unique_fd.hpp"

namespace kelmora::shell {

class RunFolder {
  public:
    // A new folder "kelmora-XXXXXX" under `parent`, after removing those of ended runs there.
    static std::expected<RunFolder, std::string> make(const std::filesystem::path& parent);
    RunFolder(RunFolder&& other) noexcept
        : path_(std::exchange(other.path_, {})), lock_(std::move(other.lock_)) {}
    RunFolder& operator=(RunFolder&&) = delete;
    ~RunFolder();
    const std::filesystem::path& path() const { return path_; }

  private:
    RunFolder(std::filesystem::path path, UniqueFd lock)
        : path_(std::move(path)), lock_(std::move(lock)) {}
    std::filesystem::path path_;
    UniqueFd lock_;  // the open folder, locked while this run lasts
};

// Removes the folders "kelmora-XXXXXX" under `parent` that belong to this user and that no
// running program holds. Anything else there is left alone.
void remove_ended_run_folders(const std::filesystem::path& parent);

}  // namespace kelmora::shell
