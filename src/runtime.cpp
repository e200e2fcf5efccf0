#include "runtime.hpp"

#include <malloc.h>

#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace kelmora {

struct Runtime::Impl {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{
        io.get_executor()};
    // The ordered tasks run on a thread of their own rather than a strand over the workers: one
    // after another they reuse its caches, its buffers and its size hints.
    boost::asio::io_context in_order;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> in_order_work{
        in_order.get_executor()};
    std::thread in_order_thread;
    boost::asio::thread_pool blocking{16};
    std::vector<std::thread> workers;
    bool stopped = false;
};

namespace {

// The page's commands build answers of megabytes (list_actions over 10,000 actions), and SQLite's
// sorter grows buffers of that size; left to itself glibc gives each of the workers a heap of its
// own and hands such blocks back to the kernel when they are freed, so every call, on whichever
// worker, paid for fresh pages again, and page faults were most of its time. One heap, keeping
// blocks up to 32 MB and up to 64 MB of freed memory, serves the next call from the same pages.
void keep_freed_memory() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}

}  // namespace

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {}

std::expected<std::unique_ptr<Runtime>, std::string> Runtime::build() {
    keep_freed_memory();  // before the workers start
    try {
        std::unique_ptr<Runtime> rt(new Runtime());
        unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            rt->impl_->workers.emplace_back([io = &rt->impl_->io] { io->run(); });
        rt->impl_->in_order_thread = std::thread([io = &rt->impl_->in_order] { io->run(); });
        return rt;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Runtime::~Runtime() {
    shutdown();
}

void Runtime::shutdown() {
    if (impl_->stopped)
        return;
    impl_->stopped = true;
    impl_->work.reset();
    impl_->io.stop();
    impl_->in_order_work.reset();
    impl_->in_order.stop();
    if (impl_->in_order_thread.joinable())
        impl_->in_order_thread.join();
    for (auto& t : impl_->workers)
        if (t.joinable())
            t.join();
    impl_->blocking.stop();
    impl_->blocking.join();
}

boost::asio::io_context& Runtime::io() {
    return impl_->io;
}
boost::asio::thread_pool& Runtime::blocking_pool() {
    return impl_->blocking;
}

void Runtime::post(std::function<void()> task) {
    boost::asio::post(impl_->io, std::move(task));
}

void Runtime::post_in_order(std::function<void()> task) {
    boost::asio::post(impl_->in_order, std::move(task));
}

boost::asio::io_context& Runtime::ordered_queue() {
    return impl_->in_order;
}

void Runtime::post_blocking(std::function<void()> task) {
    boost::asio::post(impl_->blocking, std::move(task));
}

}  // namespace kelmora
