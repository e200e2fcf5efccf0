#pragma once
// The plugin mechanism: plugins answer "plugin:<name>|<command>" calls from the page after the
// permission check; the page's callbacks and channels are reached through its PageLink.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "ipc/call.hpp"
#include "shell/shell.hpp"

namespace kelmora::shell {

// The page that made a call, as the backend can call it back.
class PageLink {
  public:
    virtual ~PageLink() = default;
    // Calls the page's callback `callback_id` with the JSON text `json` as its argument; any
    // thread.
    virtual void deliver(std::uint64_t callback_id, std::string json) = 0;
    // As deliver, with the text made only when it leaves for the page (`make` is called once,
    // then or at once). A link that can wait for the page makes it as late as it can.
    virtual void deliver_made(std::uint64_t callback_id, std::function<std::string()> make) {
        deliver(callback_id, make());
    }
};

// A channel argument ("__CHANNEL__:<id>"): numbered messages, which the page delivers in order.
class Channel {
  public:
    Channel(std::shared_ptr<PageLink> page, std::uint64_t id) : page_(std::move(page)), id_(id) {}
    // Reads the channel argument `key`; nullopt when absent or not a channel reference.
    static std::optional<Channel> from_arg(const boost::json::value& args, std::string_view key,
                                           std::shared_ptr<PageLink> page);
    std::uint64_t id() const { return id_; }
    void send(std::string_view message_json);

  private:
    std::shared_ptr<PageLink> page_;
    std::uint64_t id_;
    std::shared_ptr<std::atomic<std::uint64_t>> next_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

// Where a call from a page came from.
struct CallOrigin {
    std::string window_label;        // the calling window
    bool local = false;              // the program's own embedded page
    std::shared_ptr<PageLink> page;  // null when the page cannot be called back (the test bridge)
};

struct PluginCall {
    std::string_view command;        // the part after "|"
    const boost::json::value& args;  // the argument object (an empty object for raw bytes)
    const ipc::Call& call;           // app and responder
    const CallOrigin& origin;

    const ipc::Responder& responder() const { return call.responder; }
    const AppHandle& app() const { return call.app; }
};

class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Answers the call; false when the plugin has no such command (nothing has been answered).
    virtual bool handle(const PluginCall& call) = 0;
    // The process is about to end or to be replaced: finish what must not be lost (briefly).
    virtual void before_exit() {}
};

// The plugins in the order of their registration.
class PluginRegistry {
  public:
    // A plugin of a name already registered takes the earlier one's place (tests and the bridge
    // set up their own).
    void add(std::unique_ptr<Plugin> plugin);
    Plugin* find(std::string_view name) const;
    std::vector<std::string> names() const;
    bool empty() const;
    // Runs every plugin's before_exit, in the order of registration.
    void before_exit();

  private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

// true for a "plugin:<name>|<command>" key.
bool is_plugin_key(std::string_view name);

// Answers a call whose name is a plugin key: the permission check of the calling window, then
// the plugin.
void answer_plugin_call(ipc::Call& call, const CallOrigin& origin);

// The same for any call: false when `call.name` is not a plugin key (the call is untouched).
bool dispatch_plugin_call(ipc::Call& call, const CallOrigin& origin);

}  // namespace kelmora::shell
