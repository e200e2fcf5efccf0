/*
 * Drives a transaction through SQL text, with `c_` marking one still open: begin sets it, and a
 * move or a successful commit clears it.
 */
#include "sqlite/transaction.hpp"

namespace kelmora::sqlite {

Result<Transaction> Transaction::begin(Connection& c, Behavior behavior) {
    if (c.in_transaction()) {
        // Savepoints at every depth share this name; SQLite picks the newest, so inner ones must
        // end first.
        auto ok = c.execute("SAVEPOINT nested");
        if (!ok)
            return std::unexpected(std::move(ok.error()));
        return Transaction(c, true);
    }
    const char* sql = behavior == Behavior::Exclusive   ? "BEGIN EXCLUSIVE"
                      : behavior == Behavior::Immediate ? "BEGIN IMMEDIATE"
                                                        : "BEGIN DEFERRED";
    auto ok = c.execute(sql);
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return Transaction(c, false);
}

Transaction::~Transaction() {
    if (!c_)
        return;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE.
    if (nested_) {
        (void)c_->execute("ROLLBACK TO nested");
        (void)c_->execute("RELEASE nested");
    } else {
        (void)c_->execute("ROLLBACK");
    }
}

Result<void> Transaction::commit() {
    auto ok = c_->execute(nested_ ? "RELEASE nested" : "COMMIT");
    // After a failed commit `c_` stays set, so the destructor still rolls back.
    if (ok)
        c_ = nullptr;
    return ok;
}

}  // namespace kelmora::sqlite
