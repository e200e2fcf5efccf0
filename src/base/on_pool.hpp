#pragma once
// Runs blocking work (an archive, a listing) on one of the run time's pools (the blocking pool
// unless named) and resumes the calling coroutine on its own executor. Include only in .cpp
// files: it pulls in Asio.
#include <type_traits>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "runtime.hpp"

namespace kelmora {

template <class F>
auto on_pool(boost::asio::thread_pool& threads, F work)
    -> boost::asio::awaitable<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    // Named, not written inside the co_await: see "Coroutines" in docs/architecture.md.
    auto pool = threads.get_executor();
    auto task = [work = std::move(work)]() mutable -> boost::asio::awaitable<R> {
        co_return work();
    };
    co_return co_await boost::asio::co_spawn(pool, std::move(task), boost::asio::use_awaitable);
}

template <class F>
auto on_blocking_pool(Runtime& rt, F work) -> boost::asio::awaitable<std::invoke_result_t<F&>> {
    return on_pool(rt.blocking_pool(), std::move(work));
}

}  // namespace kelmora
