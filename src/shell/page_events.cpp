#include "shell/page_events.hpp"

#include "json/writer.hpp"

namespace kelmora::shell {

std::uint64_t PageEvents::listen(std::string event, std::uint64_t handler,
                                 std::shared_ptr<PageLink> page) {
    std::lock_guard lock(mutex_);
    std::uint64_t id = next_id_++;
    subscriptions_.push_back({std::move(event), id, handler, std::move(page)});
    return id;
}

void PageEvents::unlisten(std::string_view event, std::uint64_t event_id) {
    std::lock_guard lock(mutex_);
    std::erase_if(subscriptions_,
                  [&](const Subscription& s) { return s.id == event_id && s.event == event; });
}

void PageEvents::deliver(std::string_view event, std::string_view payload_json) {
    std::vector<Subscription> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : subscriptions_)
            if (s.event == event && s.page)
                targets.push_back(s);
    }
    for (const auto& s : targets) {
        std::string json = "{\"event\":";
        json::write_json_string(json, event);
        json += ",\"id\":";
        json::write_json_uint(json, s.id);
        json += ",\"payload\":";
        json += payload_json;
        json += '}';
        s.page->deliver(s.handler, std::move(json));
    }
}

std::size_t PageEvents::count(std::string_view event) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(subscriptions_.begin(), subscriptions_.end(),
                      [&](const Subscription& s) { return s.event == event; }));
}

}  // namespace kelmora::shell
