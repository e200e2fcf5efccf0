#pragma once
// A backend under test: a temporary data directory, the headless shell, the real start-up and
// calls through the real dispatch table.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/value.hpp>

#include "ipc/call.hpp"
#include "runtime.hpp"
#include "shell/headless.hpp"
#include "shell/page_message.hpp"
#include "state.hpp"

namespace kelmora::testing {

// A fresh directory removed with its contents at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The names of the entries of `dir`, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);

// The bytes of the file at `path` (none when it cannot be read).
std::string file_text(const std::filesystem::path& path);

struct Reply {
    bool ok = false;
    std::string json;  // the result's JSON, or the error's JSON string
    boost::json::value value() const;
    // The error text (the JSON string decoded); empty on success.
    std::string error() const;
};

std::ostream& operator<<(std::ostream& os, const Reply& r);

class Backend {
  public:
    // Runs the start-up sequence on a new data directory (or the one given).
    explicit Backend(std::filesystem::path data_dir = {},
                     shell::HeadlessShell::Options options = {});
    ~Backend();

    // Calls a command through the dispatch table and waits for its answer (async ones too).
    Reply call(std::string_view name, std::string_view args_json = "{}");
    Reply call_value(std::string_view name, const boost::json::value& args);
    Reply call_bytes(std::string_view name, std::vector<std::uint8_t> bytes);
    // The window's message text as its shell reads it, taking the bytes staged ahead of it; a
    // message that is no call answers with the shell's "malformed call from the page: …".
    Reply call_message(std::string_view message, shell::StagedBytes& staged);

    const std::filesystem::path& data_dir() const { return data_dir_; }
    shell::HeadlessShell& shell() { return *shell_; }
    AppHandle app() const { return app_; }
    const AppState& state() const { return *app_.state<AppState>(); }
    Runtime& runtime() { return *runtime_; }
    // How many owners the shell has now (the fixture, the loops, calls still running).
    long shell_owners() const { return shell_.use_count(); }

  private:
    Reply dispatch(std::string_view name, ipc::Payload payload,
                   std::vector<json::DuplicateKey> duplicates = {},
                   std::vector<json::ByteArray> byte_arrays = {});
    std::unique_ptr<TempDir> owned_dir_;
    std::filesystem::path data_dir_;
    std::unique_ptr<Runtime> runtime_;
    std::shared_ptr<shell::HeadlessShell> shell_;
    AppHandle app_;
};

// Captures log lines for the lifetime of the object.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    struct Line {
        bool error;
        std::string target;
        std::string message;
    };
    std::vector<Line> lines() const;
    std::vector<std::string> messages(std::string_view target) const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace kelmora::testing
