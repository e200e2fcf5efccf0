#pragma once
// A page that takes nothing until the test lets it: what the backend sends it waits, in order, as
// it would behind a busy window, and leaves on release() (a made payload is made then).
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/plugin.hpp"

namespace kelmora::testing {

class HeldPage : public shell::PageLink {
  public:
    struct Sent {
        std::uint64_t callback;
        std::string json;
    };

    void deliver(std::uint64_t callback_id, std::string json) override {
        hold([callback_id, json = std::move(json)] { return Sent{callback_id, json}; });
    }
    void deliver_made(std::uint64_t callback_id, std::function<std::string()> make) override {
        hold([callback_id, make = std::move(make)] { return Sent{callback_id, make()}; });
    }
    std::size_t waiting() const {
        std::lock_guard lock(mutex_);
        return held_.size();
    }
    // Sends everything that waits, in the order it came.
    std::vector<Sent> release() {
        std::vector<std::function<Sent()>> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(held_);
        }
        std::vector<Sent> sent;
        for (auto& send : taken) sent.push_back(send());
        return sent;
    }

  private:
    void hold(std::function<Sent()> send) {
        std::lock_guard lock(mutex_);
        held_.push_back(std::move(send));
    }
    mutable std::mutex mutex_;
    std::vector<std::function<Sent()>> held_;
};

}  // namespace kelmora::testing
