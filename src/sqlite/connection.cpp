#include "sqlite/connection.hpp"

#include <sqlite3.h>

#include <string>
#include <unordered_map>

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

// The statements of a connection, one per text. A statement in use is marked so that the same
// text asked for meanwhile (a nested query) gets a statement of its own.
struct StatementCache {
    struct Entry {
        sqlite3_stmt* stmt;
        bool in_use;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    // Texts put together from fixed fragments are few, but the cache stays bounded all the same.
    static constexpr std::size_t kLimit = 256;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries;

    ~StatementCache() {
        for (auto& [sql, e] : entries) sqlite3_finalize(e.stmt);
    }
};

Connection::Connection(sqlite3* db) : db_(db), cache_(std::make_unique<StatementCache>()) {}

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
    // Functions and virtual tables that a view, trigger or index of the file names run only when
    // they are harmless: a file from elsewhere cannot make its schema call anything else.
    rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (rc != SQLITE_OK) {
        Error e = engine_error(db, rc);
        sqlite3_close(db);
        return std::unexpected(std::move(e));
    }
    return Connection(db);
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        cache_.reset();
        if (db_)
            sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

Connection::~Connection() {
    cache_.reset();  // its statements are finalised before the close
    if (db_)
        sqlite3_close_v2(db_);
}

Error Connection::last_error(int code) const {
    return engine_error(db_, code);
}

Result<Statement> Connection::prepare(std::string_view sql) {
    auto found = cache_->entries.find(sql);
    if (found != cache_->entries.end() && !found->second.in_use) {
        found->second.in_use = true;
        return Statement(this, found->second.stmt, &found->second.in_use);
    }
    bool keep = found == cache_->entries.end() && cache_->entries.size() < StatementCache::kLimit;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::unexpected(last_error(rc));
    }
    if (!stmt)
        return std::unexpected(Error{SQLITE_MISUSE, "Query is empty"});
    if (!keep)
        return Statement(this, stmt);
    auto& entry =
        cache_->entries.emplace(std::string(sql), StatementCache::Entry{stmt, true}).first->second;
    return Statement(this, stmt, &entry.in_use);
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
std::int64_t Connection::total_changes() const {
    return sqlite3_total_changes64(db_);
}
bool Connection::in_transaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

}  // namespace kelmora::sqlite
