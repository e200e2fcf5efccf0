// Listing 10,000 top-level actions (each with two subtasks) and one status change, each through
// the dispatch table and beside the same work through the bare C API on the same file. The
// "syncs" counter is the number of file syncs per call.
#include <benchmark/benchmark.h>

#include <cstring>

#include "sqlite/query.hpp"
#include "state.hpp"
#include "support/fill.hpp"
#include "support/fixture.hpp"
#include "support/raw_db.hpp"
#include "support/sync_counter.hpp"

namespace {

using kelmora::bench::kFill;

// The raw benchmarks step through columns 0 to 17, so this list must keep 18 columns.
// BM_ChangeActionStatus_Raw also cuts the text at its first " WHERE" to build a single-row read,
// so no earlier " WHERE" may appear in it.
constexpr const char* kListSql =
    "SELECT id, title, notes, project_id, parent_id, status, energy_level, time_estimate, "
    "due_date, scheduled_date, completed_at, waiting_for_person_id, waiting_since, focus_slot, "
    "focus_date, sort_order, created_at, updated_at FROM actions WHERE parent_id IS NULL "
    "ORDER BY sort_order ASC, created_at DESC";

// Each benchmark function builds its own before its timed loop, so the fill is not part of the
// measured time and one benchmark's writes do not reach another's database.
struct FilledBackend {
    FilledBackend() {
        kelmora::bench::install_sync_counter();
        // A failed fill throws, since timings over a partly filled database would not be
        // comparable.
        auto ok = kelmora::with_connection(
            backend.state(), [](kelmora::sqlite::Connection& c) { return c.execute_batch(kFill); });
        if (!ok)
            throw std::runtime_error(ok.error().text());
    }
    std::filesystem::path file() const { return backend.data_dir() / "kelmora.db"; }
    kelmora::testing::Backend backend;
};

void BM_ListActions_Dispatch(benchmark::State& st) {
    FilledBackend f;
    for (auto _ : st) {
        auto r = f.backend.call("list_actions", R"({"filter":null})");
        benchmark::DoNotOptimize(r.json.size());
    }
    // Counts top-level actions, not their subtasks: 5 iterations give 50,000 items. The factor has
    // to match what kFill inserts.
    st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_ListActions_Dispatch)->Unit(benchmark::kMillisecond);

// Every column of every row read in place, as the list needs them.
void BM_ListActions_Raw(benchmark::State& st) {
    FilledBackend f;
    kelmora::bench::RawDb raw(f.file());
    sqlite3_stmt* q = raw.prepare(kListSql);
    for (auto _ : st) {
        std::size_t rows = 0;
        raw.run(q, [&](sqlite3_stmt* s) {
            for (int i = 0; i < 18; ++i) {
                // The type is asked before the value is fetched, because a conversion would make
                // it unreliable. Integers are then read without being turned into text; NULL takes
                // the text branch and yields a null pointer.
                if (sqlite3_column_type(s, i) == SQLITE_INTEGER)
                    benchmark::DoNotOptimize(sqlite3_column_int64(s, i));
                else
                    benchmark::DoNotOptimize(sqlite3_column_text(s, i));
            }
            ++rows;
        });
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(q);
    st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_ListActions_Raw)->Unit(benchmark::kMillisecond);

void BM_ChangeActionStatus_Dispatch(benchmark::State& st) {
    FilledBackend f;
    // Flipped at the start of each iteration, so the calls go done, ready, done, and each one
    // after the first really changes the status.
    bool done = false;
    // Taken after the fill, so that only the loop's syncs enter the difference.
    auto syncs = kelmora::bench::sync_count();
    for (auto _ : st) {
        done = !done;
        auto r = f.backend.call("change_action_status",
                                done ? R"({"id":5000,"input":{"status":"done"}})"
                                     : R"({"id":5000,"input":{"status":"ready"}})");
        benchmark::DoNotOptimize(r.ok);
    }
    // kAvgIterations divides by the iteration count: 200 syncs over 100 iterations show as 2.
    st.counters["syncs"] =
        benchmark::Counter(static_cast<double>(kelmora::bench::sync_count() - syncs),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChangeActionStatus_Dispatch)->Unit(benchmark::kMicrosecond);

// A new top-level action over the 10,000: its list position is read from the (parent_id,
// sort_order) index, not from the list's rows.
void BM_CreateAction_Dispatch(benchmark::State& st) {
    // The table grows by one action per iteration, so later calls insert over slightly more than
    // the filled rows.
    FilledBackend f;
    for (auto _ : st) {
        auto r = f.backend.call("create_action", R"({"input":{"title":"New"}})");
        benchmark::DoNotOptimize(r.ok);
    }
}
BENCHMARK(BM_CreateAction_Dispatch)->Unit(benchmark::kMicrosecond);

// The same statements in one transaction: read the row, update it, log the change, switch off
// its reminders, read it back.
void BM_ChangeActionStatus_Raw(benchmark::State& st) {
    FilledBackend f;
    kelmora::bench::RawDb raw(f.file());
    std::string read_sql = std::string(kListSql, std::strlen(kListSql));
    // Keeps the column list and FROM actions, and drops the parent filter together with the ORDER
    // BY.
    read_sql = read_sql.substr(0, read_sql.find(" WHERE")) + " WHERE id = ?1";
    // IMMEDIATE takes the write lock at the start, so the transaction need not upgrade from a read
    // lock at its first UPDATE.
    sqlite3_stmt* begin = raw.prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = raw.prepare("COMMIT");
    sqlite3_stmt* read = raw.prepare(read_sql.c_str());
    // One binding of ?1 serves both uses. The CASE has no ELSE, so going back to "ready" sets
    // completed_at to NULL.
    sqlite3_stmt* update = raw.prepare(
        "UPDATE actions SET status = ?1, completed_at = CASE WHEN ?1 = 'done' THEN datetime('now') "
        "END, updated_at = datetime('now') WHERE id = ?2");
    sqlite3_stmt* log = raw.prepare(
        "INSERT INTO action_logs (action_id, log_type, old_value, new_value) "
        "VALUES (?1, 'status_changed', ?2, ?3)");
    sqlite3_stmt* reminders =
        raw.prepare("UPDATE reminders SET is_active = 0 WHERE action_id = ?1 AND is_active = 1");
    auto read_row = [](sqlite3_stmt* s) {
        for (int i = 0; i < 18; ++i) benchmark::DoNotOptimize(sqlite3_column_text(s, i));
    };
    bool done = false;
    auto syncs = kelmora::bench::sync_count();
    for (auto _ : st) {
        done = !done;
        const char* status = done ? "done" : "ready";
        raw.run(begin);
        // SQLite keeps bindings across a reset, so the second read below reuses this id.
        sqlite3_bind_int64(read, 1, 5000);
        raw.run(read, read_row);
        sqlite3_bind_text(update, 1, status, -1, SQLITE_STATIC);
        sqlite3_bind_int64(update, 2, 5000);
        raw.run(update);
        sqlite3_bind_int64(log, 1, 5000);
        // The old value comes from the toggle, not from the row just read: when done is true, the
        // log says ready to done.
        sqlite3_bind_text(log, 2, done ? "ready" : "done", -1, SQLITE_STATIC);
        sqlite3_bind_text(log, 3, status, -1, SQLITE_STATIC);
        raw.run(log);
        if (done) {
            sqlite3_bind_int64(reminders, 1, 5000);
            raw.run(reminders);
        }
        // Still inside the transaction, so it sees the update before it is committed.
        raw.run(read, read_row);
        raw.run(commit);
    }
    st.counters["syncs"] =
        benchmark::Counter(static_cast<double>(kelmora::bench::sync_count() - syncs),
                           benchmark::Counter::kAvgIterations);
    for (auto* s : {begin, commit, read, update, log, reminders}) sqlite3_finalize(s);
}
BENCHMARK(BM_ChangeActionStatus_Raw)->Unit(benchmark::kMicrosecond);

}  // namespace
