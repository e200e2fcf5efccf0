#pragma once
#include <cstdint>
#include <deque>
#include <functional>

namespace kelmora::shell {

// What the backend sends the page, replies and events, leaves in the order it was sent: a long
// answer's reply waits for the extension's round trip, and what came after it waits behind it
// (a list read and then a change must not reach the page the other way round). Main thread.
class PageOutbox {
  public:
    // Runs `deliver` now, or once everything before it has gone.
    void send(std::function<void()> deliver);
    // A place in the line whose delivery is given later, with fill().
    std::uint64_t hold();
    void fill(std::uint64_t place, std::function<void()> deliver);

  private:
    void flush();
    struct Place {
        std::uint64_t id;
        std::function<void()> deliver;  // empty until filled
    };
    std::deque<Place> line_;
    std::uint64_t next_id_ = 0;
};

// The outbox of the window's page (main thread).
PageOutbox& page_outbox();

}  // namespace kelmora::shell
