// GET /__bridge/recorded and POST /__bridge/tray/<entry id>.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bridge_routes.hpp"
#include "shell/headless.hpp"

namespace kelmora::bridge {

std::string recorded_json(const shell::HeadlessShell& shell) {
    boost::json::object out;
    // Each list is filled before the next key is added: adding a key can move the object's values
    // and leave this reference dangling.
    auto& notifications = out["notifications"].emplace_array();
    for (const auto& n : shell.notifications())
        notifications.push_back(boost::json::object{{"title", n.title}, {"body", n.body}});
    auto& opened = out["opened"].emplace_array();
    for (const auto& o : shell.opened()) opened.push_back(boost::json::value(o));
    auto& analytics = out["analytics"].emplace_array();
    // The stored props are JSON text, parsed here so that they appear as nested JSON and not as a
    // quoted string; without props the value is null.
    for (const auto& a : shell.analytics())
        analytics.push_back(boost::json::object{
            {"name", a.name},
            {"props", a.props_json ? boost::json::parse(*a.props_json) : boost::json::value()}});
    // "show main" -> "show": there is one window.
    auto& window = out["window"].emplace_array();
    // A call without a space is kept whole, since find then gives npos.
    for (const auto& w : shell.window_calls())
        window.push_back(boost::json::value(w.substr(0, w.find(' '))));
    return boost::json::serialize(out);
}

// False as well when there is no tray menu. An empty id is refused first, so an item with an empty
// id cannot match.
bool is_tray_entry(const shell::HeadlessShell& shell, std::string_view id) {
    auto items = shell.tray_items();
    if (!items || id.empty())
        return false;
    for (const auto& item : *items)
        if (item.id == id)
            return true;
    return false;
}

}  // namespace kelmora::bridge
