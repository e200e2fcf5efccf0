#pragma once
// A page that records what the backend calls back, and calls made as the page makes them:
// through the permission set, from the window "main" of our own page.
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/parse.hpp>

#include "command_table.hpp"
#include "shell/plugin.hpp"
#include "support/fixture.hpp"

namespace kelmora::testing {

class RecordingPage : public shell::PageLink {
  public:
    void deliver(std::uint64_t id, std::string json) override {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(id, std::move(json));
    }
    std::vector<std::pair<std::uint64_t, std::string>> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint64_t, std::string>> calls_;
};

// Sends a page call and waits for its answer (asynchronous plugin commands too).
inline Reply page_call(const AppHandle& app, std::string_view name,
                       std::string_view args = "{}", std::shared_ptr<shell::PageLink> page = {},
                       std::string window = "main", bool local = true) {
    std::promise<Reply> promise;
    auto future = promise.get_future();
    ipc::Call c{std::string(name), boost::json::parse(args), app,
                ipc::Responder([&](ipc::Answer a) {
                    promise.set_value({a.ok, a.json});
                })};
    dispatch_page_call(std::move(c),
                              shell::CallOrigin{std::move(window), local, std::move(page)});
    return future.get();
}

}  // namespace kelmora::testing
