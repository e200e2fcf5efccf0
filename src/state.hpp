#pragma once
// AppState: the one database connection behind a lock that is poisoned for good when a holder
// is abandoned by an exception.
#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "app_handle.hpp"
#include "db/settings.hpp"
#include "error.hpp"
#include "sqlite/connection.hpp"
#include "sqlite/transaction.hpp"

namespace kelmora {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// A non-recursive mutex with a poison flag, set when a guard is destroyed while an exception that
// was not in flight when the guard was taken unwinds through it.
template <class T>
class PoisonableMutex {
  public:
    explicit PoisonableMutex(T value) : value_(std::move(value)) {}

    class Guard {
      public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), exceptions_(other.exceptions_) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (!owner_)
                return;
            if (std::uncaught_exceptions() > exceptions_)
                owner_->poisoned_ = true;
            owner_->mutex_.unlock();
        }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

      private:
        friend class PoisonableMutex;
        explicit Guard(PoisonableMutex* owner)
            : owner_(owner), exceptions_(std::uncaught_exceptions()) {}
        PoisonableMutex* owner_;
        int exceptions_;
    };

    // Waits for the lock. A poisoned lock is released at once and reported as nullopt.
    std::optional<Guard> lock() {
        mutex_.lock();
        if (poisoned_) {
            mutex_.unlock();
            return std::nullopt;
        }
        return Guard(this);
    }

  private:
    std::mutex mutex_;
    bool poisoned_ = false;  // read and written only while mutex_ is held
    T value_;
};

struct AppState {
    explicit AppState(sqlite::Connection connection) : db(std::move(connection)) {}
    mutable PoisonableMutex<sqlite::Connection> db;
    // Used only while `db` is locked.
    mutable db::settings::SettingsCache settings;
};
template <>
struct ManagedState<AppState> : std::true_type {};

// Takes the lock, runs `work` with the connection, releases the lock before returning. A
// poisoned lock fails with Lock("<lock_prefix>poisoned lock: another task failed inside").
template <class F>
auto with_connection(const AppState& state, F&& work, const char* lock_prefix = "")
    -> Result<typename std::invoke_result_t<F, sqlite::Connection&>::value_type> {
    auto guard = state.db.lock();
    if (!guard)
        return std::unexpected(AppError::lock(std::string(lock_prefix) + kPoisonedLock));
    auto result = std::forward<F>(work)(**guard);
    if (!result)
        return std::unexpected(AppError(std::move(result.error())));
    if constexpr (std::is_void_v<typename decltype(result)::value_type>)
        return {};
    else
        return std::move(*result);
}

// Takes the lock like with_connection and runs `work` in one transaction, so that all of its
// statements reach the disk together with one sync, or none of them: a `work` that fails is
// rolled back whole, and its failure is the answer. An error answer means nothing changed.
template <class F>
auto with_transaction(const AppState& state, F&& work, const char* lock_prefix = "") {
    using R = std::invoke_result_t<F, sqlite::Connection&>;
    using E = typename R::error_type;
    return with_connection(
        state,
        [&](sqlite::Connection& c) -> R {
            auto tx = sqlite::Transaction::begin(c, sqlite::Behavior::Immediate);
            if (!tx)
                return std::unexpected(E(std::move(tx.error())));
            R result = std::forward<F>(work)(c);
            // Dropping `tx` uncommitted rolls back. After some failures (a full disk, an I/O
            // error) the engine has already rolled the whole transaction back.
            if (!result || !c.in_transaction())
                return result;
            if (auto committed = tx->commit(); !committed)
                return std::unexpected(E(std::move(committed.error())));
            return result;
        },
        lock_prefix);
}

}  // namespace kelmora
