/*
 * Finds a call's command in the plugin's table by a linear search and runs it, and holds the
 * helpers with which commands read arguments and answer.
 */
#include "shell/plugins/plugins.hpp"

#include <boost/json/serialize.hpp>

#include "util.hpp"

namespace kelmora::shell::plugins {

bool TablePlugin::handle(const PluginCall& call) {
    for (const auto& c : commands_) {
        if (c.name != call.command)
            continue;
        // An exception derived from std::exception becomes the call's error answer instead of
        // leaving the plugin.
        try {
            c.run(call);
        } catch (const std::exception& e) {
            call.responder().reject(
                cat("plugin:", name_, "|", call.command, " failed: ", e.what()));
        }
        // True means the name was known, even when the command failed.
        return true;
    }
    return false;
}

const boost::json::value* arg(const boost::json::value& args, std::string_view key) {
    if (!args.is_object())
        return nullptr;
    const auto* v = args.get_object().if_contains(key);
    return v && !v->is_null() ? v : nullptr;
}

void resolve_value(const PluginCall& call, const boost::json::value& value) {
    call.responder().resolve(boost::json::serialize(value));
}

void reject_missing(const PluginCall& call, std::string_view key) {
    call.responder().reject(
        cat("invalid args `", key, "` for command ", call.call.name, ": missing or invalid"));
}

}  // namespace kelmora::shell::plugins
