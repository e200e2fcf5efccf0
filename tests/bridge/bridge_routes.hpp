#pragma once
// What the bridge serves besides /invoke and /events: the page and plugin calls of the headless
// shell. The desktop shell work fills these in.
#include <string>
#include <utility>
#include <vector>

#include <boost/beast/http/status.hpp>

#include "ipc/call.hpp"

namespace kelmora::bridge {

struct Page {
    boost::beast::http::status status = boost::beast::http::status::not_found;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// GET requests: the page, its assets and /asset/<path>.
Page serve_get(const shell::AppHandle& app, const std::string& target);

// "plugin:..." calls; false when the call is not a plugin call.
bool route_plugin_call(const shell::AppHandle& app, ipc::Call& call);

}  // namespace kelmora::bridge
