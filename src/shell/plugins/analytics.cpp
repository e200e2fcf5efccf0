/*
 * Takes usage events from the page, checks them and hands them to the analytics client. An
 * accepted event goes to the observer, if one is set, then to the client, and the page is answered
 * without waiting for it to be sent. At exit the client gets a limited time to send what remains.
 */
#include "shell/plugins/analytics.hpp"

#include "build_settings.hpp"
#include "shell/app_config.hpp"
#include "shell/plugins/plugins.hpp"
#include "util.hpp"

namespace kelmora::shell::plugins {

namespace {

// Upper limit on how long the end of the process waits for the client.
constexpr auto kExitFlush = std::chrono::seconds(3);

// The service counts texts, numbers and booleans; anything else would make it refuse the batch.
bool countable(const boost::json::object& props) {
    // {"count": 2} and an empty object pass; {"tags": []} and {"x": null} do not.
    for (const auto& [key, value] : props)
        if (!value.is_string() && !value.is_number() && !value.is_bool())
            return false;
    return true;
}

}  // namespace

AnalyticsPlugin::AnalyticsPlugin(analytics::ClientSettings settings)
    : client_(std::move(settings)) {}

bool AnalyticsPlugin::handle(const PluginCall& call) {
    if (call.command != "track_event")
        return false;
    auto args = plugin_args<TrackEventArgs>(call);
    // True means that the command is known, even if its arguments were refused. False would make
    // the caller reject the call again as unknown.
    if (!args)
        return true;
    if (args->name.empty())
        return reject_missing(call, "name"), true;
    const std::string* event = &args->name;
    std::optional<boost::json::object> props;
    if (const auto* p = arg(call.args, "props")) {
        if (!p->is_object() || !countable(p->get_object())) {
            call.responder().reject(cat("invalid args `props` for command ", call.call.name,
                                        ": an object of texts, numbers and booleans"));
            return true;
        }
        props = p->get_object();
    }
    if (observer_)
        observer_(*event, props);
    // Absent props reach the client as an empty object; only the observer can tell the two apart.
    client_.track(*event, props.value_or(boost::json::object()));
    call.responder().resolve("null");
    return true;
}

void AnalyticsPlugin::before_exit() {
    client_.flush(kExitFlush);
}

analytics::ClientSettings configured_analytics_settings() {
    analytics::ClientSettings s;
    s.app_key = build_settings::kAnalyticsAppKey;
    s.endpoint = build_settings::kAnalyticsEndpoint;
    s.app_version = app_config().version;
    return s;
}

std::unique_ptr<AnalyticsPlugin> make_analytics_plugin(analytics::ClientSettings settings) {
    return std::make_unique<AnalyticsPlugin>(std::move(settings));
}

}  // namespace kelmora::shell::plugins
