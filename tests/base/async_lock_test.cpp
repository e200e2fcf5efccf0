#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "base/async_lock.hpp"

namespace kelmora {
namespace {

using Mode = AsyncRwLock::Mode;
using Held = std::optional<AsyncRwLock::Guard>;

// One thread runs the waiters step by step, so the order of grants is exact.
class RwLock : public ::testing::Test {
  protected:
    void take(Held& slot, Mode mode) {
        boost::asio::co_spawn(
            io,
            [&, mode]() -> boost::asio::awaitable<void> { slot.emplace(co_await lock.lock(mode)); },
            boost::asio::detached);
        io.poll();
        io.restart();
    }
    void release(Held& slot) {
        slot.reset();
        io.poll();
        io.restart();
    }
    boost::asio::io_context io;
    AsyncRwLock lock;
};

TEST_F(RwLock, ReadersShareAndAWaitingWriterGoesBeforeLaterReaders) {
    Held a, b, w, c;
    take(a, Mode::Read);
    take(b, Mode::Read);
    EXPECT_TRUE(a && b);
    take(w, Mode::Write);
    EXPECT_FALSE(w);
    take(c, Mode::Read);
    EXPECT_FALSE(c) << "a reader arriving after a waiting writer waits behind it";
    release(a);
    EXPECT_FALSE(w);
    release(b);
    EXPECT_TRUE(w);
    EXPECT_FALSE(c);
    release(w);
    EXPECT_TRUE(c);
}

TEST_F(RwLock, BlockingReaderIsServedWhenTheWriterLeaves) {
    Held w;
    take(w, Mode::Write);
    ASSERT_TRUE(w);
    // Set before the release: the reader is woken inside it, before `w` itself reads as empty.
    std::atomic<bool> releasing = false;
    std::thread releaser([&] {
        // Gives the reader the time to block first; the outcome does not depend on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        releasing = true;
        w.reset();
    });
    auto g = lock.lock_blocking(Mode::Read);  // returns only after the writer released
    EXPECT_TRUE(releasing.load());
    releaser.join();
    EXPECT_FALSE(w);
}

}  // namespace
}  // namespace kelmora
