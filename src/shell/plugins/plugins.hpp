#pragma once
// The shell's plugins, shared by the desktop shell and the headless shell.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "shell/plugin.hpp"

namespace kelmora::shell::plugins {

std::unique_ptr<Plugin> make_notification_plugin();
std::unique_ptr<Plugin> make_dialog_plugin();
std::unique_ptr<Plugin> make_process_plugin();
std::unique_ptr<Plugin> make_os_plugin();
std::unique_ptr<Plugin> make_event_plugin();
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_app_plugin();

// A plugin made of a fixed table of commands.
struct CommandEntry {
    std::string_view name;
    void (*run)(const PluginCall& call);
};

class TablePlugin : public Plugin {
  public:
    TablePlugin(std::string_view name, std::span<const CommandEntry> commands)
        : name_(name), commands_(commands) {}
    std::string_view name() const override { return name_; }
    bool handle(const PluginCall& call) override;

  private:
    std::string_view name_;
    std::span<const CommandEntry> commands_;
};

// Argument readers: nullopt when the key is absent, null or of another type.
const boost::json::value* arg(const boost::json::value& args, std::string_view key);
std::optional<std::string> string_arg(const boost::json::value& args, std::string_view key);
std::optional<std::int64_t> int_arg(const boost::json::value& args, std::string_view key);
std::optional<bool> bool_arg(const boost::json::value& args, std::string_view key);

// The answer: a JSON value, or the error text naming the missing argument.
void resolve_value(const PluginCall& call, const boost::json::value& value);
void reject_missing(const PluginCall& call, std::string_view key);

}  // namespace kelmora::shell::plugins
