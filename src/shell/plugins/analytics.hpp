#pragma once
// plugin:aptabase: track_event(name, props) for the usage-analytics client. Answers at once;
// the client sends the events in batches from its own thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "analytics/client.hpp"
#include "record.hpp"
#include "shell/plugin.hpp"

namespace kelmora::shell::plugins {

// The arguments of "track_event" (its `props` are checked on their own).
struct TrackEventArgs {
    std::string name;
};
KELMORA_RECORD(TrackEventArgs, name)

class AnalyticsPlugin : public Plugin {
  public:
    // Sees every accepted event as the page sent it (props nullopt when it sent none).
    using Observer =
        std::function<void(std::string_view name, const std::optional<boost::json::object>& props)>;

    explicit AnalyticsPlugin(analytics::ClientSettings settings);
    std::string_view name() const override { return "aptabase"; }
    bool handle(const PluginCall& call) override;
    // Sends what is queued, for a few seconds at most.
    void before_exit() override;

    // The test bridge records what the page tracks; set before the first call.
    void observe(Observer observer) { observer_ = std::move(observer); }
    analytics::Client& client() { return client_; }

  private:
    analytics::Client client_;
    Observer observer_;
};

// The settings of this build: the app key and endpoint, the running version.
analytics::ClientSettings configured_analytics_settings();

std::unique_ptr<AnalyticsPlugin> make_analytics_plugin(analytics::ClientSettings settings);

}  // namespace kelmora::shell::plugins
