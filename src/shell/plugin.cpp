/*
 * Routes a page's plugin calls to the registered plugins and carries numbered messages back to the
 * page. A call passes the permission check first; then its key is split into plugin and command,
 * the registry finds the plugin by name, and the plugin answers through the call's responder. A
 * refused or unknown call is answered here. One mutex guards the registry's list, but the plugins'
 * handlers and exit hooks run outside it.
 */
#include "shell/plugin.hpp"

#include <charconv>

#include "json/writer.hpp"
#include "shell/permissions.hpp"
#include "util.hpp"

namespace kelmora::shell {

std::optional<Channel> Channel::from_arg(const boost::json::value& args, std::string_view key,
                                         std::shared_ptr<PageLink> page) {
    constexpr std::string_view prefix = "__CHANNEL__:";
    if (!args.is_object())
        return std::nullopt;
    const auto* v = args.get_object().if_contains(key);
    if (!v || !v->is_string())
        return std::nullopt;
    std::string_view text = v->get_string();
    if (!text.starts_with(prefix))
        return std::nullopt;
    text.remove_prefix(prefix.size());
    std::uint64_t id = 0;
    // "__CHANNEL__:7" gives the id 7. With "7x" the parse stops before the end, and a missing
    // number or one beyond 64 bits sets `ec`; these give nullopt.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return Channel(std::move(page), id);
}

void Channel::send(std::string_view message_json) {
    if (!page_)
        return;
    std::string json = "{\"index\":";
    // fetch_add returns the old value, so the indexes start at 0. Copies of a channel share the
    // counter and therefore do not repeat an index. The message is inserted unescaped, so it must
    // already be valid JSON.
    json::write_json_uint(json, next_->fetch_add(1));
    json += ",\"message\":";
    json += message_json;
    json += '}';
    page_->deliver(id_, std::move(json));
}

void PluginRegistry::add(std::unique_ptr<Plugin> plugin) {
    std::lock_guard lock(mutex_);
    for (auto& p : plugins_)
        if (p->name() == plugin->name()) {
            // The newcomer keeps the earlier position in the order. The old plugin is destroyed
            // here, which ends the life of pointers that find returned for it.
            p = std::move(plugin);
            return;
        }
    plugins_.push_back(std::move(plugin));
}

Plugin* PluginRegistry::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& p : plugins_)
        if (p->name() == name)
            return p.get();
    return nullptr;
}

std::vector<std::string> PluginRegistry::names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& p : plugins_) out.emplace_back(p->name());
    return out;
}

void PluginRegistry::before_exit() {
    std::vector<Plugin*> plugins;
    {
        // Only the pointers are gathered under the lock. A hook that uses the registry would
        // otherwise deadlock, since the mutex is not recursive.
        std::lock_guard lock(mutex_);
        for (const auto& p : plugins_) plugins.push_back(p.get());
    }
    for (auto* p : plugins) p->before_exit();
}

bool PluginRegistry::empty() const {
    std::lock_guard lock(mutex_);
    return plugins_.empty();
}

namespace {
constexpr std::string_view kPluginPrefix = "plugin:";
}

bool is_plugin_key(std::string_view name) {
    return name.starts_with(kPluginPrefix);
}

bool dispatch_plugin_call(ipc::Call& call, const CallOrigin& origin) {
    if (!is_plugin_key(call.name))
        return false;
    answer_plugin_call(call, origin);
    return true;
}

void answer_plugin_call(ipc::Call& call, const CallOrigin& origin) {
    constexpr std::string_view prefix = kPluginPrefix;
    std::string_view key = call.name;
    if (auto ok = check_permission(capabilities(), key, origin.window_label, origin.local); !ok) {
        call.responder.reject(ok.error());
        return;
    }
    auto bar = key.find('|');
    // In "plugin:os|arch" the bar is at 9 and the prefix has 7 characters, so the name is the 2
    // characters "os" and the command is "arch".
    auto plugin_name =
        key.substr(prefix.size(), bar == std::string_view::npos ? 0 : bar - prefix.size());
    auto command = bar == std::string_view::npos ? std::string_view{} : key.substr(bar + 1);
    Plugin* plugin = call.app ? call.app->plugins().find(plugin_name) : nullptr;
    static const boost::json::value empty_object = boost::json::object();
    const auto* json = std::get_if<boost::json::value>(&call.payload);
    // PluginCall holds a reference, so both choices must be objects that outlive the handler; raw
    // bytes and JSON that is not an object get the shared empty one.
    const boost::json::value& args = json && json->is_object() ? *json : empty_object;
    if (!plugin || !plugin->handle(PluginCall{command, args, call, origin}))
        ipc::reject_unknown_command(call);
}

}  // namespace kelmora::shell
