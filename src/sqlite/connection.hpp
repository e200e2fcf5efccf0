#pragma once
// A thin RAII layer over the SQLite C API: the connection. Each statement text is prepared once
// and kept in the connection's cache; a statement taken from it is reset and its parameters
// cleared when it is given back. Statements
// and typed column reads are in sqlite/statement.hpp, running SQL with parameters in
// sqlite/query.hpp, transactions in sqlite/transaction.hpp.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

#include "sqlite/error.hpp"

struct sqlite3;

namespace kelmora::sqlite {

template <class T>
using Result = std::expected<T, Error>;

enum class Create { No, Yes };

class Statement;
struct StatementCache;

class Connection {
  public:
    // Opens read-write with URI file names and without a mutex of its own (callers serialise use),
    // extended result codes on and a busy timeout of 5000 ms.
    static Result<Connection> open(const std::filesystem::path& path, Create create);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // A statement for `sql`: the cached one when it is free, else a new one.
    Result<Statement> prepare(std::string_view sql);
    // Runs one statement without parameters, stepping through any rows it yields.
    Result<void> execute(std::string_view sql);
    // Runs several statements separated by ";" in order, stopping at the first error.
    Result<void> execute_batch(std::string_view sql);

    std::int64_t last_insert_rowid() const;
    std::int64_t changes() const;
    // true while a transaction is open (the engine may end one itself after some errors).
    bool in_transaction() const;
    sqlite3* raw() const { return db_; }

    // The error for the last failed call on this connection, in the engine's words.
    Error last_error(int code) const;

  private:
    explicit Connection(sqlite3* db);
    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementCache> cache_;
};

}  // namespace kelmora::sqlite
