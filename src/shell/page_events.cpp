/*
 * Routes events to the page callbacks subscribed to them, each wrapped with its subscription's id.
 * One mutex guards the subscriptions and the held events. Senders copy the matching subscriptions
 * under it and call the page links after releasing it, so a link may subscribe or unsubscribe
 * during a delivery.
 */
#include "shell/page_events.hpp"

#include <algorithm>
#include <optional>

#include "json/writer.hpp"

namespace kelmora::shell {

namespace {

// The payload goes in unescaped, so it must already be JSON: event "saved", id 7 and payload
// {"n":1} give {"event":"saved","id":7,"payload":{"n":1}}.
std::string envelope(std::string_view event, std::uint64_t id, std::string_view payload_json) {
    std::string json = "{\"event\":";
    json::write_json_string(json, event);
    json += ",\"id\":";
    json::write_json_uint(json, id);
    json += ",\"payload\":";
    json += payload_json;
    json += '}';
    return json;
}

}  // namespace

std::uint64_t PageEvents::listen(std::string event, std::uint64_t handler,
                                 std::shared_ptr<PageLink> page) {
    std::optional<std::string> held;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = next_id_++;
        auto found = std::ranges::find(held_, event, &std::pair<std::string, std::string>::first);
        // A subscription without a page leaves the held event for a later one that can receive it.
        if (found != held_.end() && page) {
            held = std::move(found->second);
            held_.erase(found);
        }
        subscriptions_.push_back({event, id, handler, page});
    }
    // The page's callback exists before it subscribes: it may run before the id reaches it.
    if (held)
        page->deliver(handler, envelope(event, id, *held));
    return id;
}

void PageEvents::deliver_or_hold(std::string_view event, std::string_view payload_json) {
    {
        std::lock_guard lock(mutex_);
        bool listened = std::ranges::any_of(
            subscriptions_, [&](const Subscription& s) { return s.event == event && s.page; });
        if (!listened) {
            // Erasing first keeps one payload per event, the latest.
            std::erase_if(held_, [&](const auto& h) { return h.first == event; });
            held_.emplace_back(std::string(event), std::string(payload_json));
            return;
        }
    }
    // Called unlocked, because targets() takes the same mutex.
    deliver(event, payload_json);
}

void PageEvents::unlisten(std::string_view event, std::uint64_t event_id) {
    std::lock_guard lock(mutex_);
    // Both must match: a known id under another event name removes nothing.
    std::erase_if(subscriptions_,
                  [&](const Subscription& s) { return s.id == event_id && s.event == event; });
}

void PageEvents::forget(const PageLink& page) {
    std::lock_guard lock(mutex_);
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.page.get() == &page; });
}

const std::string& MadePayload::get() {
    std::lock_guard lock(mutex_);
    // Other callers wait while the text is made. Clearing make_ marks it done, so the returned
    // reference stays readable without the lock; if make_ throws, the next call tries again.
    if (make_) {
        text_ = make_();
        make_ = nullptr;
    }
    return text_;
}

// The copies share ownership of their pages, which keeps each link alive until its delivery has
// been handed over.
std::vector<PageEvents::Subscription> PageEvents::targets(std::string_view event) const {
    std::vector<Subscription> found;
    std::lock_guard lock(mutex_);
    for (const auto& s : subscriptions_)
        if (s.event == event && s.page)
            found.push_back(s);
    return found;
}

void PageEvents::deliver(std::string_view event, std::string_view payload_json) {
    for (const auto& s : targets(event))
        s.page->deliver(s.handler, envelope(event, s.id, payload_json));
}

std::size_t PageEvents::deliver_made(std::string_view event,
                                     const std::shared_ptr<MadePayload>& payload) {
    auto found = targets(event);
    // The link may run this later, so it owns the name and shares the payload; only the envelope
    // differs by subscription.
    for (const auto& s : found)
        s.page->deliver_made(s.handler, [event = std::string(event), id = s.id, payload] {
            return envelope(event, id, payload->get());
        });
    return found.size();
}

// Includes subscriptions without a page, which targets() skips.
std::size_t PageEvents::count(std::string_view event) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(subscriptions_.begin(), subscriptions_.end(),
                      [&](const Subscription& s) { return s.event == event; }));
}

}  // namespace kelmora::shell
