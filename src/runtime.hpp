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
    // One worker per core (at least two), sixteen blocking threads, and four threads for the
    // AI service's transfers, each of which holds its thread for as long as the service writes:
    // a slow or hostile service thus never takes a thread the backups or other transfers need.
    static std::expected<std::unique_ptr<Runtime>, std::string> build();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    boost::asio::io_context& io();
    boost::asio::thread_pool& blocking_pool();
    // Only the AI service's transfers run here; the fifth waits for one of the four to end.
    boost::asio::thread_pool& ai_transfer_pool();

    // Runs `task` on a worker thread.
    void post(std::function<void()> task);
    // Runs `task` after every task posted this way before it has finished: tasks posted here run
    // one at a time, in the order they were posted, on one thread of their own.
    void post_in_order(std::function<void()> task);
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
