#pragma once
// Runs one coroutine on a run time and waits for its result, for tests of asynchronous parts.
#include <chrono>
#include <stdexcept>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "runtime.hpp"

namespace kelmora::testing {

template <class T>
T run_awaitable(Runtime& runtime, boost::asio::awaitable<T> work,
                std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto future = boost::asio::co_spawn(runtime.io(), std::move(work), boost::asio::use_future);
    if (future.wait_for(limit) != std::future_status::ready)
        throw std::runtime_error("the coroutine did not finish in time");
    if constexpr (std::is_void_v<T>)
        future.get();
    else
        return future.get();
}

}  // namespace kelmora::testing
