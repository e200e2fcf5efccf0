#include "sqlite/connection.hpp"

#include <sqlite3.h>

#include "sqlite/query.hpp"

#include "util.hpp"

namespace kelmora::sqlite {

namespace {
Error engine_error(sqlite3* db, int code) {
    // The engine's own message where it has one, else the code and its description.
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    if (msg && *msg)
        return Error{code, msg};
    return Error{code, cat("Error code ", code, ": ", sqlite3_errstr(code))};
}
}  // namespace

Result<Connection> Connection::open(const std::filesystem::path& path, Create create) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (create == Create::Yes)
        flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error e = engine_error(db, rc);
        sqlite3_close(db);
        return std::unexpected(std::move(e));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    return Connection(db);
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    if (db_)
        sqlite3_close_v2(db_);
}

Error Connection::last_error(int code) const {
    return engine_error(db_, code);
}

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::unexpected(last_error(rc));
    }
    if (!stmt)
        return std::unexpected(Error{SQLITE_MISUSE, "Query is empty"});
    return Statement(this, stmt);
}

Result<void> Connection::execute(std::string_view sql) {
    return exec(*this, sql);
}

Result<void> Connection::execute_batch(std::string_view sql) {
    const char* rest = sql.data();
    const char* end = sql.data() + sql.size();
    while (rest < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, rest, static_cast<int>(end - rest), &raw, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(raw);
            return std::unexpected(last_error(rc));
        }
        rest = tail;
        if (!raw)
            continue;  // white space or a comment
        Statement st(this, raw);
        if (auto ok = st.run(); !ok)
            return ok;
    }
    return {};
}

std::int64_t Connection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(db_);
}
std::int64_t Connection::changes() const {
    return sqlite3_changes64(db_);
}

}  // namespace kelmora::sqlite
