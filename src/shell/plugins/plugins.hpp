#pragma once
// The shell's plugins, shared by the desktop shell and the headless shell.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <boost/describe/members.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

#include "ipc/decode.hpp"
#include "record.hpp"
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

// The argument `key`; null when it is absent or null.
const boost::json::value* arg(const boost::json::value& args, std::string_view key);

// The answer: a JSON value, or the error text naming the missing argument.
void resolve_value(const PluginCall& call, const boost::json::value& value);
void reject_missing(const PluginCall& call, std::string_view key);

// The call's arguments as the record `T`, each field read by the decoder the commands use. A
// field that is absent or null leaves an optional empty; one missing that is not optional, or
// of a type its decoder refuses, answers the call with reject_missing and gives nullopt.
template <Record T>
std::optional<T> plugin_args(const PluginCall& call, const boost::json::value& args) {
    T out{};
    std::optional<std::string_view> failed;
    using Members = boost::describe::describe_members<T, boost::describe::mod_public>;
    boost::mp11::mp_for_each<Members>([&](auto member) {
        using Field = std::remove_cvref_t<decltype(out.*member.pointer)>;
        if (failed)
            return;
        const auto* value = arg(args, member.name);
        if (!value) {
            if constexpr (!kelmora::is_optional<Field>::value)
                failed = member.name;
            return;
        }
        auto decoded = ipc::Decoder<Field>::decode(*value);
        if (!decoded)
            failed = member.name;
        else
            out.*member.pointer = std::move(*decoded);
    });
    if (failed) {
        reject_missing(call, *failed);
        return std::nullopt;
    }
    return out;
}
template <Record T>
std::optional<T> plugin_args(const PluginCall& call) {
    return plugin_args<T>(call, call.args);
}

}  // namespace kelmora::shell::plugins
