#pragma once
// The page's event subscriptions (plugin:event|listen): every emit reaches the handlers that
// listen for its name, with {event, id, payload}.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugin.hpp"

namespace kelmora::shell {

// A payload made on first use, once, whichever of its deliveries comes first; any thread.
class MadePayload {
  public:
    explicit MadePayload(std::function<std::string()> make) : make_(std::move(make)) {}
    const std::string& get();

  private:
    std::mutex mutex_;
    std::function<std::string()> make_;
    std::string text_;
};

class PageEvents {
  public:
    // Adds a subscription of the page's callback `handler`; answers the subscription's id.
    std::uint64_t listen(std::string event, std::uint64_t handler, std::shared_ptr<PageLink> page);
    // Ends a subscription; unknown ids are ignored.
    void unlisten(std::string_view event, std::uint64_t event_id);
    // Ends every subscription of `page` (a document that has gone: its callback ids mean nothing
    // to the next one).
    void forget(const PageLink& page);
    // Calls each handler subscribed to `event`, in the order of subscription.
    void deliver(std::string_view event, std::string_view payload_json);
    // As deliver, the payload made when the first handler's delivery leaves for the page; answers
    // how many handlers will be called (none: the payload has not been made).
    std::size_t deliver_made(std::string_view event, const std::shared_ptr<MadePayload>& payload);
    // As deliver; when no page listens for `event` yet (a page still loading), the next
    // subscription to it receives it as soon as it is made. Of such events the last is kept.
    void deliver_or_hold(std::string_view event, std::string_view payload_json);
    std::size_t count(std::string_view event) const;

  private:
    struct Subscription {
        std::string event;
        std::uint64_t id;
        std::uint64_t handler;
        std::shared_ptr<PageLink> page;
    };
    std::vector<Subscription> targets(std::string_view event) const;
    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::vector<Subscription> subscriptions_;
    std::vector<std::pair<std::string, std::string>> held_;  // event, payload
};

}  // namespace kelmora::shell
