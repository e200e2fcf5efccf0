/*
 * Hands out a read-write lock and a limited number of places in order of arrival, to coroutines
 * and, for the lock, to blocked threads. A request is decided under the mutex: it is granted at
 * once, or queued with a function that wakes its owner. A release records the grant on the
 * waiter's behalf before waking it, so whoever wakes already holds the lock or place and does not
 * compete again. The wake functions run after the mutex has been let go.
 */
#include "base/async_lock.hpp"

#include <future>
#include <memory>
#include <vector>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace kelmora {

bool AsyncRwLock::try_grant_or_queue(Mode mode, std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    // A queue that is not empty holds back readers too, so a steady flow of them cannot starve a
    // writer: with two readers active and a writer queued, a third reader lines up behind the
    // writer.
    bool free = mode == Mode::Write ? (!writer_ && readers_ == 0 && waiters_.empty())
                                    : (!writer_ && waiters_.empty());
    if (!free) {
        waiters_.push_back({mode, std::move(wake)});
        return false;
    }
    if (mode == Mode::Write)
        writer_ = true;
    else
        ++readers_;
    return true;
}

namespace {

// Suspends until `wake` is called; `try_or_queue` either grants at once (true) or keeps `wake`
// for later. The coroutine resumes on its own executor, never inside the call that wakes it.
boost::asio::awaitable<void> wait_for_turn(
    const std::function<bool(std::function<void()>)>& try_or_queue) {
    auto initiate = [&try_or_queue](auto handler) {
        // The handler can only be moved, while std::function needs a copyable callable, so it is
        // shared through a pointer.
        auto h = std::make_shared<decltype(handler)>(std::move(handler));
        auto wake = [h] {
            auto ex = boost::asio::get_associated_executor(*h);
            boost::asio::post(ex, [h]() mutable { std::move (*h)(); });
        };
        // When granted at once `wake` was not queued and nobody else would call it, so it is
        // called here.
        if (try_or_queue(wake))
            wake();
    };
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(
        std::move(initiate), boost::asio::use_awaitable);
}

}  // namespace

boost::asio::awaitable<AsyncRwLock::Guard> AsyncRwLock::lock(Mode mode) {
    // Kept in this coroutine's frame, since `wait_for_turn` holds only a reference to it while
    // suspended.
    std::function<bool(std::function<void()>)> grant = [this, mode](std::function<void()> wake) {
        return try_grant_or_queue(mode, std::move(wake));
    };
    co_await wait_for_turn(grant);
    // The grant is already counted, so the guard only takes over the duty to release it.
    co_return Guard(this, mode);
}

boost::asio::awaitable<AsyncLimit::Place> AsyncLimit::enter() {
    std::function<bool(std::function<void()>)> take = [this](std::function<void()> wake) {
        return try_enter_or_queue(std::move(wake));
    };
    co_await wait_for_turn(take);
    co_return Place(this);
}

bool AsyncLimit::try_enter_or_queue(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    // A newcomer queues behind earlier waiters even if a place is free.
    if (free_ == 0 || !waiters_.empty()) {
        waiters_.push_back(std::move(wake));
        return false;
    }
    --free_;
    return true;
}

void AsyncLimit::release() {
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        // `free_` grows only when nobody waits; otherwise it stays unchanged, so no newcomer can
        // take the place in between.
        if (waiters_.empty()) {
            ++free_;
            return;
        }
        // The place passes straight to the first waiter.
        next = std::move(waiters_.front());
        waiters_.pop_front();
    }
    next();
}

AsyncRwLock::Guard AsyncRwLock::lock_blocking(Mode mode) {
    auto granted = std::make_shared<std::promise<void>>();
    auto future = granted->get_future();
    // The wake function shares ownership of the promise, which therefore outlives `set_value` even
    // if this thread has already returned. The wait blocks the whole thread, so the holder must
    // not depend on that thread to release.
    if (!try_grant_or_queue(mode, [granted] { granted->set_value(); }))
        future.wait();
    return Guard(this, mode);
}

void AsyncRwLock::release(Mode mode) {
    std::vector<std::function<void()>> woken;
    {
        std::lock_guard lock(mutex_);
        if (mode == Mode::Write)
            writer_ = false;
        else
            --readers_;
        // Grants from the front until one waiter does not fit. After a writer leaves a queue of
        // read, read, write, read, the two readers are granted and the writer stops the loop,
        // which keeps the last reader behind it.
        while (!waiters_.empty()) {
            auto& next = waiters_.front();
            if (next.mode == Mode::Write) {
                if (writer_ || readers_ > 0)
                    break;
                writer_ = true;
            } else {
                if (writer_)
                    break;
                ++readers_;
            }
            woken.push_back(std::move(next.wake));
            waiters_.pop_front();
            if (writer_)
                break;
        }
    }
    for (auto& wake : woken) wake();
}

}  // namespace kelmora
