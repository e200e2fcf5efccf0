#include "shell/long_answer.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/gobject_ref.hpp"
#include "util.hpp"

namespace kelmora::shell {

namespace {

// Two answers in flight at once is already rare; more files than that are not kept.
constexpr std::size_t kKeptFiles = 2;

std::mutex kept_mutex;
std::vector<UniqueFd> kept_files;

UniqueFd take_file() {
    {
        std::lock_guard lock(kept_mutex);
        if (!kept_files.empty()) {
            UniqueFd fd = std::move(kept_files.back());
            kept_files.pop_back();
            return fd;
        }
    }
    return UniqueFd(memfd_create("kelmora-answer", MFD_CLOEXEC));
}

void keep_file(UniqueFd fd) {
    std::lock_guard lock(kept_mutex);
    if (kept_files.size() < kKeptFiles)
        kept_files.push_back(std::move(fd));
}

// What the page extension is given: a descriptor of the same file that can only read it.
UniqueFd read_only(const UniqueFd& fd) {
    return UniqueFd(::open(cat("/proc/self/fd/", fd.get()).c_str(), O_RDONLY | O_CLOEXEC));
}

struct Sending {
    AnswerFile file;
    std::uint64_t id;
    std::function<void(std::uint64_t, bool)> done;
};

void on_sent(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
    GError* error = nullptr;
    GObjectRef<WebKitUserMessage> reply(
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error));
    bool taken = reply && g_strcmp0(webkit_user_message_get_name(reply.get()),
                                    "kelmora-long-answer-taken") == 0;
    g_clear_error(&error);
    keep_file(std::move(sending->file.fd));
    sending->done(sending->id, taken);
}

}  // namespace

std::optional<AnswerFile> write_answer_file(std::string_view text) {
    UniqueFd fd = take_file();
    // From the start; a kept file may be longer than this answer (the length goes with it).
    // On a failure the file goes: it may be short of space.
    if (!fd.valid() || ::lseek(fd.get(), 0, SEEK_SET) != 0 || !write_all(fd.get(), text))
        return std::nullopt;
    return AnswerFile{std::move(fd), text.size()};
}

void send_answer_file(WebKitWebView* view, AnswerFile file,
                      std::function<void(std::uint64_t id, bool taken)> done) {
    static std::uint64_t next_id = 1;  // main thread only
    std::uint64_t id = next_id++;
    UniqueFd reader = read_only(file.fd);
    if (!view || !reader.valid()) {
        keep_file(std::move(file.fd));
        return done(id, false);
    }
    int raw = reader.release();
    GObjectRef<GUnixFDList> fds(g_unix_fd_list_new_from_array(&raw, 1));  // takes the descriptor
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
        "kelmora-long-answer", g_variant_new("(tt)", id, static_cast<guint64>(file.length)),
        fds.get());
    webkit_web_view_send_message_to_page(view, message, nullptr, &on_sent,
                                         new Sending{std::move(file), id, std::move(done)});
}

}  // namespace kelmora::shell
