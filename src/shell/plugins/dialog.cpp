// plugin:dialog: the native file and message dialogs.
#include <boost/json/serialize.hpp>

#include "shell/plugins/plugins.hpp"

namespace kelmora::shell::plugins {

namespace {

FileDialog read_file_dialog(const boost::json::value& args, bool save) {
    static const boost::json::value none = boost::json::object();
    const auto* found = arg(args, "options");
    const boost::json::value& o = found ? *found : none;
    FileDialog d;
    d.save = save;
    d.title = string_arg(o, "title").value_or("");
    d.directory = !save && bool_arg(o, "directory").value_or(false);
    d.multiple = !save && bool_arg(o, "multiple").value_or(false);
    if (auto p = string_arg(o, "defaultPath"))
        d.default_path = *p;
    if (const auto* filters = arg(o, "filters"); filters && filters->is_array()) {
        for (const auto& f : filters->get_array()) {
            FileFilter filter{string_arg(f, "name").value_or(""), {}};
            if (const auto* ext = arg(f, "extensions"); ext && ext->is_array())
                for (const auto& e : ext->get_array())
                    if (e.is_string())
                        filter.extensions.emplace_back(e.get_string());
            d.filters.push_back(std::move(filter));
        }
    }
    return d;
}

// Answers null when cancelled, one path, or a list of paths for `multiple`.
void file_dialog(const PluginCall& call, bool save) {
    auto dialog = read_file_dialog(call.args, save);
    bool multiple = dialog.multiple;
    call.app()->file_dialog(std::move(dialog),
                            [responder = call.responder(), multiple](auto paths) {
                                if (!paths || paths->empty())
                                    return responder.resolve("null");
                                boost::json::value answer;
                                if (multiple) {
                                    boost::json::array list;
                                    for (const auto& p : *paths) list.emplace_back(p.string());
                                    answer = std::move(list);
                                } else {
                                    answer = boost::json::string(paths->front().string());
                                }
                                responder.resolve(boost::json::serialize(answer));
                            });
}

void message_dialog(const PluginCall& call, MessageDialog::Buttons buttons) {
    MessageDialog d;
    d.message = string_arg(call.args, "message").value_or("");
    d.title = string_arg(call.args, "title").value_or("");
    d.buttons = buttons;
    auto kind = string_arg(call.args, "kind").value_or("info");
    d.kind = kind == "warning" ? MessageDialog::Kind::warning
             : kind == "error" ? MessageDialog::Kind::error
                               : MessageDialog::Kind::info;
    bool is_message = buttons == MessageDialog::Buttons::ok;
    call.app()->message_dialog(std::move(d), [responder = call.responder(), is_message](bool yes) {
        if (is_message)
            responder.resolve("\"Ok\"");
        else
            responder.resolve(yes ? "true" : "false");
    });
}

constexpr CommandEntry kCommands[] = {
    {"open", [](const PluginCall& c) { file_dialog(c, false); }},
    {"save", [](const PluginCall& c) { file_dialog(c, true); }},
    {"message", [](const PluginCall& c) { message_dialog(c, MessageDialog::Buttons::ok); }},
    {"ask", [](const PluginCall& c) { message_dialog(c, MessageDialog::Buttons::yes_no); }},
    {"confirm", [](const PluginCall& c) { message_dialog(c, MessageDialog::Buttons::ok_cancel); }},
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin() {
    return std::make_unique<TablePlugin>("dialog", kCommands);
}

}  // namespace kelmora::shell::plugins
