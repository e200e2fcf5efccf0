#pragma once
// A transaction that rolls back unless committed.
#include <utility>

#include "sqlite/connection.hpp"

namespace kelmora::sqlite {

enum class Behavior { Deferred, Immediate, Exclusive };

// Rolls back on destruction unless committed. Begun inside another transaction it is a savepoint
// of that one: its commit keeps its changes for the outer transaction, its rollback undoes only
// them.
class Transaction {
  public:
    static Result<Transaction> begin(Connection& c, Behavior behavior = Behavior::Deferred);
    Transaction(Transaction&& other) noexcept
        : c_(std::exchange(other.c_, nullptr)), nested_(other.nested_) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    Result<void> commit();
    Connection& connection() { return *c_; }

  private:
    Transaction(Connection& c, bool nested) : c_(&c), nested_(nested) {}
    Connection* c_;
    bool nested_;
};

}  // namespace kelmora::sqlite
