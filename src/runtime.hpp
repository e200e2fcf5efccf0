#pragma once
// The one async run time of the process: a Boost.Asio io_context run by a pool of worker threads,
// plus a small separate pool for blocking work (a transfer, a long file copy).
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace boost::asio {
class io_context;
class thread_pool;
}  // namespace boost::asio

namespace kelmora {

class Runtime {
  public:
    // One worker per core (at least two) and sixteen blocking threads. The AI service's
    // transfers hold no thread while they wait: the workers' loop drives them.
    static std::expected<std::unique_ptr<Runtime>, std::string> build();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    boost::asio::io_context& io();
    boost::asio::thread_pool& blocking_pool();

    // Runs `task` on a worker thread.
    void post(std::function<void()> task);
    // Runs `task` after every task posted this way before it has finished: tasks posted here run
    // one at a time, in the order they were posted, on one thread of their own.
    void post_in_order(std::function<void()> task);
    // The context of post_in_order, for on_ordered_queue (base/on_pool.hpp).
    boost::asio::io_context& ordered_queue();
    // Runs `task` on the blocking pool.
    void post_blocking(std::function<void()> task);

    // Stops the workers and waits for them (tests; the product never tears the run time down).
    void shutdown();

  private:
    Runtime();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelmora
