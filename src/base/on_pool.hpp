#pragma once
// Runs blocking work (an archive, a listing) on one of the run time's pools (the blocking pool
// unless named), or work that must keep its place among the commands on the ordered queue, and
// resumes the calling coroutine on its own executor. Include only in .cpp files: it pulls in
// Asio.
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "runtime.hpp"

namespace kelmora {

template <class F, class Pool>
auto on_pool(Pool& threads, F work)
    -> boost::asio::awaitable<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    using Value = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    using Signature = void(std::exception_ptr, std::optional<Value>);
    auto initiate = [&threads](auto handler, F job) {
        auto resume = boost::asio::get_associated_executor(handler);
        auto guard = boost::asio::make_work_guard(resume);
        boost::asio::post(threads, [handler = std::move(handler), job = std::move(job),
                                    guard = std::move(guard)]() mutable {
            std::exception_ptr error;
            std::optional<Value> value;
            try {
                if constexpr (std::is_void_v<R>) {
                    job();
                    value.emplace();
                } else {
                    value.emplace(job());
                }
            } catch (...) {
                error = std::current_exception();
            }
            // Straight to the caller's executor, not back through this pool's queue, where
            // the result would wait behind every job queued after this one.
            auto resume = guard.get_executor();
            boost::asio::post(
                resume, [handler = std::move(handler), error, value = std::move(value)]() mutable {
                    std::move(handler)(error, std::move(value));
                });
        });
    };
    // Named, not written inside the co_await: see "Coroutines" in docs/architecture.md.
    auto wait = boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, Signature>(
        std::move(initiate), boost::asio::use_awaitable, std::move(work));
    std::optional<Value> value = co_await std::move(wait);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*value);
}

template <class F>
auto on_blocking_pool(Runtime& rt, F work) -> boost::asio::awaitable<std::invoke_result_t<F&>> {
    return on_pool(rt.blocking_pool(), std::move(work));
}

// Runs `work` on the ordered queue, after every command and task queued there before it; those
// queued after it wait for it.
template <class F>
auto on_ordered_queue(Runtime& rt, F work) -> boost::asio::awaitable<std::invoke_result_t<F&>> {
    return on_pool(rt.ordered_queue(), std::move(work));
}

}  // namespace kelmora
