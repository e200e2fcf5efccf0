/*
 * Runs deliveries in the order of their places: send() runs one at once if the line is empty, and
 * fill() releases those at the front up to the first unfilled place.
 */
#include "shell/page_outbox.hpp"

namespace kelmora::shell {

void PageOutbox::send(std::function<void()> deliver) {
    if (line_.empty())
        return deliver();
    line_.push_back({next_id_++, std::move(deliver)});
}

std::uint64_t PageOutbox::hold() {
    line_.push_back({next_id_, {}});
    return next_id_++;
}

void PageOutbox::fill(std::uint64_t place, std::function<void()> deliver) {
    for (auto& p : line_)
        if (p.id == place)
            p.deliver = std::move(deliver);
    flush();
}

void PageOutbox::flush() {
    while (!line_.empty() && line_.front().deliver) {
        // Taken off the line before it runs, so a delivery may itself call send().
        auto deliver = std::move(line_.front().deliver);
        line_.pop_front();
        deliver();
    }
}

PageOutbox& page_outbox() {
    static PageOutbox outbox;  // main thread only
    return outbox;
}

}  // namespace kelmora::shell
