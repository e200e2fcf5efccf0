#pragma once
// A thin RAII layer over the SQLite C API: the connection. Statements are prepared when they run
// and finalised before the call that made them returns; there is no statement cache. Statements
// and typed column reads are in sqlite/statement.hpp, running SQL with parameters in
// sqlite/query.hpp, transactions in sqlite/transaction.hpp.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <utility>

#include "sqlite/error.hpp"

struct sqlite3;

namespace kelmora::sqlite {

template <class T>
using Result = std::expected<T, Error>;

enum class Create { No, Yes };

class Statement;

class Connection {
  public:
    // Opens read-write with URI file names and without a mutex of its own (callers serialise use),
    // extended result codes on and a busy timeout of 5000 ms.
    static Result<Connection> open(const std::filesystem::path& path, Create create);

    Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    Result<Statement> prepare(std::string_view sql);
    // Runs one statement without parameters, stepping through any rows it yields.
    Result<void> execute(std::string_view sql);
    // Runs several statements separated by ";" in order, stopping at the first error.
    Result<void> execute_batch(std::string_view sql);

    std::int64_t last_insert_rowid() const;
    std::int64_t changes() const;
    sqlite3* raw() const { return db_; }

    // The error for the last failed call on this connection, in the engine's words.
    Error last_error(int code) const;

  private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

}  // namespace kelmora::sqlite
