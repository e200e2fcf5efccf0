#include <boost/json/serialize.hpp>

#include "bridge_routes.hpp"
#include "shell/headless.hpp"
#include "shell/plugin.hpp"
#include "shell/plugins/analytics.hpp"
#include "shell/plugins/plugins.hpp"

namespace kelmora::bridge {

namespace {

// The bridge never sends usage analytics anywhere: "track_event" is kept in the headless shell's
// record, where GET /__bridge/recorded shows it.
void track_event(const shell::PluginCall& call) {
    auto args = shell::plugins::plugin_args<shell::plugins::TrackEventArgs>(call);
    if (!args)
        return;
    std::optional<std::string> props;
    if (const auto* p = shell::plugins::arg(call.args, "props"); p && !p->is_null())
        props = boost::json::serialize(*p);
    if (auto* headless = dynamic_cast<shell::HeadlessShell*>(&*call.app()))
        headless->record_analytics(std::move(args->name), std::move(props));
    call.responder().resolve("null");
}

constexpr shell::plugins::CommandEntry kAnalyticsCommands[] = {{"track_event", &track_event}};

}  // namespace

std::unique_ptr<shell::Plugin> make_recording_analytics_plugin() {
    return std::make_unique<shell::plugins::TablePlugin>("aptabase", kAnalyticsCommands);
}

// The bridge's page is the program's own page in the window "main"; events reach it through the
// event stream, channel messages through `page`.
bool route_plugin_call(const AppHandle&, ipc::Call& call, std::shared_ptr<shell::PageLink> page) {
    const shell::CallOrigin origin{"main", true, std::move(page)};
    return shell::dispatch_plugin_call(call, origin);
}

}  // namespace kelmora::bridge
