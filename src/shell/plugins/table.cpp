#include "shell/plugins/plugins.hpp"

#include <boost/json/serialize.hpp>

#include "util.hpp"

namespace kelmora::shell::plugins {

bool TablePlugin::handle(const PluginCall& call) {
    for (const auto& c : commands_) {
        if (c.name != call.command)
            continue;
        try {
            c.run(call);
        } catch (const std::exception& e) {
            call.responder().reject(
                cat("plugin:", name_, "|", call.command, " failed: ", e.what()));
        }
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

std::optional<std::string> string_arg(const boost::json::value& args, std::string_view key) {
    const auto* v = arg(args, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return std::string(v->get_string());
}

std::optional<std::int64_t> int_arg(const boost::json::value& args, std::string_view key) {
    const auto* v = arg(args, key);
    if (!v)
        return std::nullopt;
    if (v->is_int64())
        return v->get_int64();
    if (v->is_uint64() && v->get_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v->get_uint64());
    return std::nullopt;
}

std::optional<bool> bool_arg(const boost::json::value& args, std::string_view key) {
    const auto* v = arg(args, key);
    if (!v || !v->is_bool())
        return std::nullopt;
    return v->get_bool();
}

void resolve_value(const PluginCall& call, const boost::json::value& value) {
    call.responder().resolve(boost::json::serialize(value));
}

void reject_missing(const PluginCall& call, std::string_view key) {
    call.responder().reject(
        cat("invalid args `", key, "` for command ", call.call.name, ": missing or invalid"));
}

}  // namespace kelmora::shell::plugins
