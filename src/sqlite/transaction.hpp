#pragma once
// A transaction that rolls back unless committed.
#include <utility>

#include "sqlite/connection.hpp"

namespace kelmora::sqlite {

enum class Behavior { Deferred, Immediate, Exclusive };

// Rolls back on destruction unless committed.
class Transaction {
  public:
    static Result<Transaction> begin(Connection& c, Behavior behavior = Behavior::Deferred);
    Transaction(Transaction&& other) noexcept : c_(std::exchange(other.c_, nullptr)) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    Result<void> commit();
    Connection& connection() { return *c_; }

  private:
    explicit Transaction(Connection& c) : c_(&c) {}
    Connection* c_;
};

}  // namespace kelmora::sqlite
