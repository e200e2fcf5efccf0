#include "sqlite/transaction.hpp"

namespace kelmora::sqlite {

Result<Transaction> Transaction::begin(Connection& c, Behavior behavior) {
    const char* sql = behavior == Behavior::Exclusive   ? "BEGIN EXCLUSIVE"
                      : behavior == Behavior::Immediate ? "BEGIN IMMEDIATE"
                                                        : "BEGIN DEFERRED";
    auto ok = c.execute(sql);
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return Transaction(c);
}

Transaction::~Transaction() {
    if (c_)
        (void)c_->execute("ROLLBACK");
}

Result<void> Transaction::commit() {
    auto ok = c_->execute("COMMIT");
    if (ok)
        c_ = nullptr;
    return ok;
}

}  // namespace kelmora::sqlite
