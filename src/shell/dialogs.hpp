#pragma once
// The native dialogs the shells show: file and folder choosers and message boxes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelmora::shell {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct FileDialog {
    std::string title;
    bool save = false;       // a save dialog (one file, may not exist yet)
    bool directory = false;  // choose folders instead of files
    bool multiple = false;
    std::optional<std::filesystem::path> default_path;
    std::vector<FileFilter> filters;
};

struct MessageDialog {
    enum class Kind { info, warning, error };
    enum class Buttons { ok, ok_cancel, yes_no };
    std::string title;
    std::string message;
    Kind kind = Kind::info;
    Buttons buttons = Buttons::ok;
};

}  // namespace kelmora::shell
