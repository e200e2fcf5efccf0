#include "runtime.hpp"

#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

namespace kelmora {

struct Runtime::Impl {
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{
        io.get_executor()};
    boost::asio::strand<boost::asio::io_context::executor_type> in_order{io.get_executor()};
    boost::asio::thread_pool blocking{16};
    std::vector<std::thread> workers;
    bool stopped = false;
};

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {}

std::expected<std::unique_ptr<Runtime>, std::string> Runtime::build() {
    try {
        std::unique_ptr<Runtime> rt(new Runtime());
        unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            rt->impl_->workers.emplace_back([io = &rt->impl_->io] { io->run(); });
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

void Runtime::post_blocking(std::function<void()> task) {
    boost::asio::post(impl_->blocking, std::move(task));
}

}  // namespace kelmora
