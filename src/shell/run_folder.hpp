#pragma once
// This run's own folder under the user's runtime folder, for the files the desktop hands to
// others by path (the tray glyph, the web process's extension). Made with mkdtemp, so it is
// ours alone (0700) and no earlier run's leftovers are in it; removed when the run ends.
#include <expected>
#include <filesystem>
#include <string>
#include <utility>

namespace kelmora::shell {

class RunFolder {
  public:
    // A new folder "kelmora-XXXXXX" under `parent`.
    static std::expected<RunFolder, std::string> make(const std::filesystem::path& parent);
    RunFolder(RunFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    RunFolder& operator=(RunFolder&&) = delete;
    ~RunFolder();
    const std::filesystem::path& path() const { return path_; }

  private:
    RunFolder() = default;
    std::filesystem::path path_;
};

}  // namespace kelmora::shell
