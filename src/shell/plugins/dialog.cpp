// plugin:dialog: the native file and message dialogs.
#include <boost/json/serialize.hpp>

#include "shell/plugins/plugins.hpp"

namespace kelmora::shell::plugins {

namespace {

// Each field is optional so that an absent one can be told from a given one; read_file_dialog and
// message_dialog put the defaults in.
struct FileFilterArgs {
    std::optional<std::string> name;
    std::optional<std::vector<std::string>> extensions;
};
KELMORA_RECORD(FileFilterArgs, name, extensions)

struct FileDialogOptions {
    std::optional<std::string> title;
    std::optional<bool> directory;
    std::optional<bool> multiple;
    std::optional<std::string> defaultPath;
    std::optional<std::vector<FileFilterArgs>> filters;
};
KELMORA_RECORD(FileDialogOptions, title, directory, multiple, defaultPath, filters)

struct FileDialogArgs {
    std::optional<FileDialogOptions> options;
};
KELMORA_RECORD(FileDialogArgs, options)

struct MessageArgs {
    std::optional<std::string> message;
    std::optional<std::string> title;
    std::optional<std::string> kind;
};
KELMORA_RECORD(MessageArgs, message, title, kind)

FileDialog read_file_dialog(const FileDialogOptions& o, bool save) {
    FileDialog d;
    d.save = save;
    d.title = o.title.value_or("");
    // A save dialog names one file, so both flags are dropped for it: options with directory and
    // multiple set to true still give false for each, and the answer is a single path.
    d.directory = !save && o.directory.value_or(false);
    d.multiple = !save && o.multiple.value_or(false);
    if (o.defaultPath)
        d.default_path = *o.defaultPath;
    // The list that value_or returns lives until the loop ends. A filter without a name gets an
    // empty one, and a filter without extensions an empty list.
    for (const auto& f : o.filters.value_or(std::vector<FileFilterArgs>{}))
        d.filters.push_back(
            {f.name.value_or(""), f.extensions.value_or(std::vector<std::string>{})});
    return d;
}

// Answers null when cancelled, one path, or a list of paths for `multiple`.
void file_dialog(const PluginCall& call, bool save) {
    auto args = plugin_args<FileDialogArgs>(call);
    // Returns without an answer of its own, as the other handlers do when plugin_args yields
    // nothing.
    if (!args)
        return;
    auto dialog = read_file_dialog(args->options.value_or(FileDialogOptions{}), save);
    // Read before the dialog is moved into the call below, as the callback needs it to choose the
    // form of its answer.
    bool multiple = dialog.multiple;
    // The callback may run after this function has returned, so it takes its own copy of the
    // responder; PluginCall itself only holds references.
    call.app()->file_dialog(std::move(dialog),
                            [responder = call.responder(), multiple](auto paths) {
                                // An empty list counts as cancelled too, so front() below has an
                                // element to return.
                                if (!paths || paths->empty())
                                    return responder.resolve("null");
                                boost::json::value answer;
                                // The form follows the request, not the number of paths: one
                                // chosen file gives ["/a"] with `multiple` and "/a" without it.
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
    auto args = plugin_args<MessageArgs>(call);
    if (!args)
        return;
    MessageDialog d;
    d.message = args->message.value_or("");
    d.title = args->title.value_or("");
    d.buttons = buttons;
    // An absent kind means "info", and an unknown one ends up there as well: "warning" and "error"
    // are the only texts that change it.
    auto kind = args->kind.value_or("info");
    d.kind = kind == "warning" ? MessageDialog::Kind::warning
             : kind == "error" ? MessageDialog::Kind::error
                               : MessageDialog::Kind::info;
    // The ok button set belongs to the "message" command alone, so it also tells which form of
    // answer the page expects.
    bool is_message = buttons == MessageDialog::Buttons::ok;
    call.app()->message_dialog(std::move(d), [responder = call.responder(), is_message](bool yes) {
        // A message has nothing to decide, so `yes` is ignored and the answer is the JSON string
        // "Ok", with its quotes. "ask" and "confirm" answer a bare true or false.
        if (is_message)
            responder.resolve("\"Ok\"");
        else
            responder.resolve(yes ? "true" : "false");
    });
}

// The three message commands differ only in their buttons, and "open" and "save" only in the flag
// they pass.
constexpr CommandEntry kDialogCommands[] = {
    {"open", [](const PluginCall& c) { file_dialog(c, false); }},
    {"save", [](const PluginCall& c) { file_dialog(c, true); }},
    {"message", [](const PluginCall& c) { message_dialog(c, MessageDialog::Buttons::ok); }},
    {"ask", [](const PluginCall& c) { message_dialog(c, MessageDialog::Buttons::yes_no); }},
    {"confirm", [](const PluginCall& c) { message_dialog(c, MessageDialog::Buttons::ok_cancel); }},
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin() {
    return std::make_unique<TablePlugin>("dialog", kDialogCommands);
}

}  // namespace kelmora::shell::plugins
