#pragma once
// The same database file through the bare SQLite C API: the yardstick of the benchmarks. Each
// statement is prepared once and reset between runs, as a hand-written program would do it.
#include <filesystem>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

namespace kelmora::bench {

class RawDb {
  public:
    explicit RawDb(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return st;
    }
    // Steps to the end and resets; the rows are read by `row`.
    template <class F>
    void run(sqlite3_stmt* st, F&& row) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(st);
    }
    void run(sqlite3_stmt* st) {
        run(st, [](sqlite3_stmt*) {});
    }
    sqlite3* db() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace kelmora::bench
