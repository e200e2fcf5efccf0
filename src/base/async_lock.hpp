#pragma once
// An asynchronous read-write lock: a coroutine waiting for it suspends instead of blocking its
// thread. Any number of readers hold it together, a writer alone; waiters are served in arrival
// order, so a waiting writer is not starved by later readers.
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include <boost/asio/awaitable.hpp>

namespace kelmora {

class AsyncRwLock {
  public:
    enum class Mode { Read, Write };

    class Guard {
      public:
        Guard(AsyncRwLock* lock, Mode mode) : lock_(lock), mode_(mode) {}
        Guard(Guard&& other) noexcept
            : lock_(std::exchange(other.lock_, nullptr)), mode_(other.mode_) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (lock_)
                lock_->release(mode_);
        }

      private:
        AsyncRwLock* lock_;
        Mode mode_;
    };

    AsyncRwLock() = default;
    AsyncRwLock(const AsyncRwLock&) = delete;
    AsyncRwLock& operator=(const AsyncRwLock&) = delete;

    boost::asio::awaitable<Guard> lock(Mode mode);
    // For callers outside the run time (the synchronous commands): blocks the thread until granted.
    Guard lock_blocking(Mode mode);

  private:
    struct Waiter {
        Mode mode;
        std::function<void()> wake;
    };
    // Grants at once when nobody holds or waits in the way; otherwise queues `wake`.
    bool try_grant_or_queue(Mode mode, std::function<void()> wake);
    void release(Mode mode);

    std::mutex mutex_;
    int readers_ = 0;
    bool writer_ = false;
    std::deque<Waiter> waiters_;
};

// At most a fixed number of holders at a time; a coroutine waiting for a place suspends, and
// waiters are served in arrival order.
class AsyncLimit {
  public:
    class Place {
      public:
        explicit Place(AsyncLimit* limit) : limit_(limit) {}
        Place(Place&& other) noexcept : limit_(std::exchange(other.limit_, nullptr)) {}
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        Place& operator=(Place&&) = delete;
        ~Place() {
            if (limit_)
                limit_->release();
        }

      private:
        AsyncLimit* limit_;
    };

    explicit AsyncLimit(std::size_t places) : free_(places) {}
    AsyncLimit(const AsyncLimit&) = delete;
    AsyncLimit& operator=(const AsyncLimit&) = delete;

    boost::asio::awaitable<Place> enter();

  private:
    bool try_enter_or_queue(std::function<void()> wake);
    void release();

    std::mutex mutex_;
    std::size_t free_;
    std::deque<std::function<void()>> waiters_;
};

// A value under an AsyncRwLock; readers get copies, writers replace or change it in place.
template <class T>
class Guarded {
  public:
    explicit Guarded(T value) : value_(std::move(value)) {}

    boost::asio::awaitable<T> copy() const {
        auto guard = co_await lock_.lock(AsyncRwLock::Mode::Read);
        co_return value_;
    }
    T copy_blocking() const {
        auto guard = lock_.lock_blocking(AsyncRwLock::Mode::Read);
        return value_;
    }
    template <class F>
    boost::asio::awaitable<void> modify(F change) {
        auto guard = co_await lock_.lock(AsyncRwLock::Mode::Write);
        change(value_);
    }

  private:
    mutable AsyncRwLock lock_;
    T value_;
};

}  // namespace kelmora
