// plugin:window: the page's own window (show, focus and queries).
#include "shell/plugins/plugins.hpp"
#include "util.hpp"

namespace kelmora::shell::plugins {

namespace {

// The label may be absent or null, but one that does not decode as a string makes plugin_args
// reject the call.
struct WindowArgs {
    std::optional<std::string> label;
};
KELMORA_RECORD(WindowArgs, label)

// The window the call names, its own when it names none; nullopt when answered (a bad label).
std::optional<std::string> label_of(const PluginCall& call) {
    auto args = plugin_args<WindowArgs>(call);
    // plugin_args has already answered here, so callers must return on nullopt without answering
    // again.
    if (!args)
        return std::nullopt;
    // A call from the window "main" without a label gives "main"; with the label "log" it gives
    // "log", whichever window sent it.
    return args->label.value_or(call.origin.window_label);
}

void not_found(const PluginCall& call, std::string_view label) {
    call.responder().reject(cat("window not found: ", label));
}

void show(const PluginCall& call) {
    auto label = label_of(call);
    if (!label)
        return;
    // The result tells whether the window was found; a false one is answered as an error, so the
    // page does not take an unknown label for success.
    if (!call.app()->show_window(*label))
        return not_found(call, *label);
    call.responder().resolve("null");
}

void set_focus(const PluginCall& call) {
    auto label = label_of(call);
    if (!label)
        return;
    // Handled as in show: exactly one answer is given on each path, either the rejection or null.
    if (!call.app()->focus_window(*label))
        return not_found(call, *label);
    call.responder().resolve("null");
}

void get_all_windows(const PluginCall& call) {
    // Takes no label, so the arguments are not read; without windows the answer is an empty array.
    boost::json::array labels;
    for (auto& l : call.app()->window_labels()) labels.emplace_back(l);
    resolve_value(call, labels);
}

// Answers `f(state)` for the window named by the call.
template <class F>
void query(const PluginCall& call, F f) {
    // All the queries share this path: resolve the label, look up the state, then convert it. f
    // runs only when the window was found, so it needs no check of its own, and its result must
    // convert to a JSON value.
    auto label = label_of(call);
    if (!label)
        return;
    auto state = call.app()->window_state(*label);
    if (!state)
        return not_found(call, *label);
    resolve_value(call, f(*state));
}

// Gives an object such as {"width":800,"height":600}, the form shared by inner_size and
// outer_size.
boost::json::value size(int w, int h) {
    return boost::json::object{{"width", w}, {"height", h}};
}
boost::json::value position(int x, int y) {
    return boost::json::object{{"x", x}, {"y", y}};
}

// The lambdas capture nothing and so convert to the plain function pointer in CommandEntry.
// TablePlugin keeps only a span over this array, which is valid because the array has static
// storage. Command names must be unique, as the search stops at the first match.
constexpr CommandEntry kWindowCommands[] = {
    {"show", &show},
    {"set_focus", &set_focus},
    {"get_all_windows", &get_all_windows},
    {"title",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.title); });
     }},
    {"is_visible",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.visible); });
     }},
    {"is_focused",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.focused); });
     }},
    {"is_maximized",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.maximized); });
     }},
    {"is_minimized",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.minimized); });
     }},
    {"is_fullscreen",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.fullscreen); });
     }},
    {"is_resizable",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.resizable); });
     }},
    {"is_maximizable",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.resizable); });
     }},
    {"is_decorated",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.decorated); });
     }},
    {"is_minimizable",
     [](const PluginCall& c) {
         // The answer is fixed, but going through query still rejects a label that names no
         // window.
         query(c, [](const WindowState&) { return boost::json::value(true); });
     }},
    {"is_closable",
     [](const PluginCall& c) {
         query(c, [](const WindowState&) { return boost::json::value(true); });
     }},
    {"is_enabled",
     [](const PluginCall& c) {
         query(c, [](const WindowState&) { return boost::json::value(true); });
     }},
    {"is_always_on_top",
     [](const PluginCall& c) {
         query(c, [](const WindowState&) { return boost::json::value(false); });
     }},
    {"scale_factor",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.scale_factor); });
     }},
    {"theme",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return boost::json::value(s.theme); });
     }},
    {"inner_size",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return size(s.inner_width, s.inner_height); });
     }},
    {"outer_size",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return size(s.width, s.height); });
     }},
    {"inner_position",
     [](const PluginCall& c) {
         // Gives the same x and y as outer_position, whereas the two size commands read different
         // fields.
         query(c, [](const WindowState& s) { return position(s.x, s.y); });
     }},
    {"outer_position",
     [](const PluginCall& c) {
         query(c, [](const WindowState& s) { return position(s.x, s.y); });
     }},
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() {
    return std::make_unique<TablePlugin>("window", kWindowCommands);
}

}  // namespace kelmora::shell::plugins
