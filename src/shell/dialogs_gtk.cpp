// Native dialogs: GtkFileChooserNative for files and folders, GtkMessageDialog for messages.
#include "shell/gtk_shell.hpp"

namespace kelmora::shell {

namespace {

using PathsDone = std::function<void(std::optional<std::vector<std::filesystem::path>>)>;

// Takes back the callback that do_file_dialog put on the heap, so it is freed here after its one
// call. Any response but accept leaves `paths` empty, which tells the caller that nothing was
// chosen.
void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<PathsDone> done(static_cast<PathsDone*>(data));
    std::optional<std::vector<std::filesystem::path>> paths;
    {
        // The reference gtk_file_chooser_native_new gave us, dropped once the dialog answered.
        GObjectRef<GtkNativeDialog> owned(dialog);
        // The names are read while `owned` still holds the dialog; the block ends before the
        // callback runs, so the dialog's reference is dropped by then.
        if (response == GTK_RESPONSE_ACCEPT) {
            paths.emplace();
            // The list and its strings belong to the caller: each string is freed once copied into
            // a path, then the links.
            GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
            for (GSList* f = files; f; f = f->next) {
                paths->emplace_back(static_cast<const char*>(f->data));
                g_free(f->data);
            }
            g_slist_free(files);
        }
    }
    (*done)(std::move(paths));
}

// The dialog goes before the callback runs, so the answer rests on `response` alone. OK and Yes
// give true; Cancel, No and closing the dialog with Escape give false, even when OK is its only
// button.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*done)(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
}

}  // namespace

// Returns at once, from whichever thread calls it; the dialog is built on the main thread, and
// `done` is called there later.
void GtkShell::do_file_dialog(FileDialog d, PathsDone done) {
    post_to_main([this, d = std::move(d), done = std::move(done)]() mutable {
        // `save` wins when `directory` is set as well.
        GtkFileChooserAction action = d.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : d.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
            d.title.empty() ? nullptr : d.title.c_str(), window_, action, nullptr, nullptr);
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_select_multiple(chooser, d.multiple);
        if (d.save)
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        // An existing folder is opened as it is. Otherwise a save dialog takes only the last part
        // as its proposed name ("/home/u/notes.md" gives "notes.md"), and an open dialog selects
        // the path itself. With `ec`, a path that cannot be examined counts as no folder instead
        // of throwing.
        if (d.default_path) {
            std::error_code ec;
            if (std::filesystem::is_directory(*d.default_path, ec))
                gtk_file_chooser_set_current_folder(chooser, d.default_path->c_str());
            else if (d.save)
                gtk_file_chooser_set_current_name(chooser, d.default_path->filename().c_str());
            else
                gtk_file_chooser_set_filename(chooser, d.default_path->c_str());
        }
        for (const auto& f : d.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, f.name.c_str());
            // Extensions come without their dot: "md" becomes the pattern "*.md".
            for (const auto& ext : f.extensions)
                gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
            gtk_file_chooser_add_filter(chooser, filter);
        }
        // Showing the dialog does not wait for the answer, so the callback must outlive this task;
        // on_file_response frees it.
        g_signal_connect(dialog, "response", G_CALLBACK(&on_file_response),
                         new PathsDone(std::move(done)));
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
}

void GtkShell::do_message_dialog(MessageDialog d, std::function<void(bool)> done) {
    post_to_main([this, d = std::move(d), done = std::move(done)]() mutable {
        GtkMessageType type = d.kind == MessageDialog::Kind::warning ? GTK_MESSAGE_WARNING
                              : d.kind == MessageDialog::Kind::error ? GTK_MESSAGE_ERROR
                                                                     : GTK_MESSAGE_INFO;
        GtkButtonsType buttons = d.buttons == MessageDialog::Buttons::yes_no ? GTK_BUTTONS_YES_NO
                                 : d.buttons == MessageDialog::Buttons::ok_cancel
                                     ? GTK_BUTTONS_OK_CANCEL
                                     : GTK_BUTTONS_OK;
        // The message goes through "%s", so a percent sign in it is shown as text and not read as
        // a format.
        GtkWidget* dialog = gtk_message_dialog_new(window_, GTK_DIALOG_MODAL, type, buttons, "%s",
                                                   d.message.c_str());
        if (!d.title.empty())
            gtk_window_set_title(GTK_WINDOW(dialog), d.title.c_str());
        // Freed by on_message_response, which also destroys the dialog.
        g_signal_connect(dialog, "response", G_CALLBACK(&on_message_response),
                         new std::function<void(bool)>(std::move(done)));
        gtk_widget_show(dialog);
    });
}

}  // namespace kelmora::shell
