// Blocking work on a pool: its result reaches the waiting coroutine at once, not behind the
// jobs queued on the pool after it.
#include "base/on_pool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>

#include "runtime.hpp"

namespace kelmora {
namespace {

using namespace std::chrono_literals;

TEST(OnPool, AResultDoesNotWaitBehindTheJobsQueuedAfterIt) {
    auto runtime = std::move(*Runtime::build());
    boost::asio::thread_pool one_thread(1);
    std::promise<void> release;
    // Shared, because the future is copied into the job and again into the job it queues.
    auto released = release.get_future().share();
    // The job queues a job that holds the pool's one thread until the test lets it go.
    auto job = [&one_thread, released] {
        // Calling post never runs the handler inline, so the outer job returns "made" first and
        // only then does the thread block here.
        boost::asio::post(one_thread, [released] { released.wait(); });
        return std::string("made");
    };
    // The pool and the job are parameters, not captures: the lambda is a temporary, while
    // parameters live in the coroutine's frame.
    auto result = boost::asio::co_spawn(
        runtime->io(),
        [](boost::asio::thread_pool& pool,
           decltype(job) work) -> boost::asio::awaitable<std::string> {
            auto made = co_await on_pool(pool, std::move(work));
            co_return made;
        }(one_thread, job),
        boost::asio::use_future);
    bool on_time = result.wait_for(30s) == std::future_status::ready;
    // Let go before the assertion and the join below, which returns only once the waiting job has
    // ended.
    release.set_value();
    ASSERT_TRUE(on_time) << "the result waited for the pool's next job";
    EXPECT_EQ(result.get(), "made");
    one_thread.join();
    runtime->shutdown();
}

TEST(OnPool, HandsOnWhatTheWorkThrowsAndRunsWorkWithoutAResult) {
    auto runtime = std::move(*Runtime::build());
    auto thrown = boost::asio::co_spawn(
        runtime->io(),
        [](Runtime& rt) -> boost::asio::awaitable<int> {
            auto fail = []() -> int { throw std::runtime_error("disk full"); };
            auto value = co_await on_blocking_pool(rt, std::move(fail));
            co_return value;
        }(*runtime),
        boost::asio::use_future);
    // Checked before get(), which would otherwise block without limit if the result never came.
    ASSERT_EQ(thrown.wait_for(30s), std::future_status::ready);
    // The exception passes from the work through co_await into the coroutine, and use_future
    // stores it for get() to rethrow.
    EXPECT_THROW(thrown.get(), std::runtime_error);

    int ran = 0;
    auto done = boost::asio::co_spawn(
        runtime->io(),
        [](Runtime& rt, int& count) -> boost::asio::awaitable<void> {
            auto count_one = [&count] { ++count; };
            co_await on_blocking_pool(rt, std::move(count_one));
        }(*runtime, ran),
        boost::asio::use_future);
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    // For a void result, get() still rethrows a failure. The future being ready also orders the
    // increment before the read of `ran`, so a plain int is enough.
    done.get();
    EXPECT_EQ(ran, 1);
    runtime->shutdown();
}

}  // namespace
}  // namespace kelmora
