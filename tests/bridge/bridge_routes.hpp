#pragma once
// What the bridge serves besides /invoke and /events.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/beast/http/status.hpp>

#include "ipc/call.hpp"

namespace kelmora::shell {
class Plugin;
class PageLink;
class HeadlessShell;
}  // namespace kelmora::shell

namespace kelmora::bridge {

struct Page {
    boost::beast::http::status status = boost::beast::http::status::not_found;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::filesystem::path file = {};  // when set, the body is this file, streamed in chunks
};

// GET requests: the embedded page with a script that installs the page interface over HTTP and
// server-sent events, its assets, and /asset/<percent-encoded absolute path>. (bridge_page.cpp)
Page serve_get(const AppHandle& app, const std::string& target);

// "plugin:..." calls, answered by the headless shell's plugins after the permission check;
// false when the call is not a plugin call. Channel messages of the call go to `page`.
// (bridge_plugins.cpp)
bool route_plugin_call(const AppHandle& app, ipc::Call& call,
                       std::shared_ptr<shell::PageLink> page);

// The side effects the headless shell recorded, as one JSON object of lists in the order they
// happened: notifications, opened, analytics, window. (bridge_recorded.cpp)
std::string recorded_json(const shell::HeadlessShell& shell);

// The analytics plugin of the bridge: "track_event" goes into the headless shell's record and
// never to the network. (bridge_plugins.cpp)
std::unique_ptr<shell::Plugin> make_recording_analytics_plugin();

// Whether `id` names an entry (not a separator) of the tray menu built at start.
bool is_tray_entry(const shell::HeadlessShell& shell, std::string_view id);

}  // namespace kelmora::bridge
