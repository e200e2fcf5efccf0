// The insight statistics and a week's report data over 10,000 actions with a year of history:
// 30 projects (20 active), subtasks, blockers, waits and 20,000 progress notes, ending 2024-12-31.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "db/insights.hpp"
#include "db/reports.hpp"
#include "sqlite/query.hpp"
#include "state.hpp"
#include "support/fixture.hpp"

namespace {

// Stamps spread over the 366 days of 2024; statuses cycle through all seven (done most often).
constexpr const char* kReportsFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
    "INSERT INTO projects (name, status, sort_order, created_at) "
    "SELECT 'project ' || i, CASE WHEN i <= 20 THEN 'active' ELSE 'archived' END, i, "
    "'2024-01-01 00:00:00' FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
    "INSERT INTO persons (name) SELECT 'person ' || i FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
    "INSERT INTO actions (id, title, project_id, parent_id, status, due_date, created_at, "
    "completed_at, waiting_for_person_id, waiting_since, updated_at) "
    "SELECT i, 'action ' || i, CASE WHEN i % 7 = 0 THEN NULL ELSE 2 + i % 30 END, "
    "CASE WHEN i > 8000 THEN i - 8000 END, "
    "CASE i % 10 WHEN 0 THEN 'inbox' WHEN 1 THEN 'ready' WHEN 2 THEN 'doing' WHEN 3 THEN "
    "'blocked' WHEN 4 THEN 'waiting' WHEN 9 THEN 'dropped' ELSE 'done' END, "
    "CASE WHEN i % 3 = 0 THEN date('2024-01-01', '+' || (i * 7 % 400) || ' days') END, "
    "datetime('2024-01-01', '+' || (i * 13 % 366) || ' days', '+' || (i % 86400) || ' seconds'), "
    "CASE WHEN i % 10 BETWEEN 5 AND 8 THEN datetime('2024-01-01', '+' || (i * 13 % 366 + i % 20) "
    "|| ' days', '+' || (i % 3600) || ' seconds') END, "
    "CASE WHEN i % 10 = 4 THEN 1 + i % 20 END, "
    "CASE WHEN i % 10 = 4 THEN datetime('2024-01-01', '+' || (i * 17 % 366) || ' days') END, "
    "datetime('2024-01-01', '+' || (i * 11 % 366) || ' days') FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
    "INSERT INTO blockers (action_id, blocker_type, description, blocking_action_id, created_at, "
    "resolved_at) "
    "SELECT 10 * (i % 1000) + 3, CASE i % 2 WHEN 0 THEN 'external' ELSE 'action' END, "
    "'blocker ' || i, CASE WHEN i % 2 = 1 THEN i END, "
    "datetime('2024-01-01', '+' || (i * 19 % 366) || ' days'), "
    "CASE WHEN i % 3 = 0 THEN datetime('2024-01-01', '+' || (i * 19 % 366 + 5) || ' days') END "
    "FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
    "INSERT INTO action_progress (action_id, content, occurred_at) "
    "SELECT 1 + i % 10000, 'progress note ' || i, date('2024-01-01', '+' || (i * 23 % 366) || ' "
    "days') FROM n;";

// Loads kReportsFill through the same state the benchmarks read. A failed batch throws with the
// error's text, so no benchmark goes on to time a half-filled database. The rows follow from i
// alone and so repeat from run to run: action 3 gets blockers 1000, 2000 and 3000, of which only
// 3000 divides by 3 and is resolved, which leaves two open.
void fill(kelmora::testing::Backend& backend) {
    auto ok = kelmora::with_connection(
        backend.state(), [](kelmora::sqlite::Connection& c) { return c.execute_batch(kReportsFill); });
    if (!ok)
        throw std::runtime_error(ok.error().text());
}

// Throws on an error, so that a query that fails at once is not reported as a fast one. The work
// has to give back a value, since *r is read below.
template <class F>
void run_locked(kelmora::testing::Backend& backend, F&& work) {
    auto r = kelmora::with_connection(backend.state(), std::forward<F>(work));
    if (!r)
        throw std::runtime_error(r.error().text());
    // Without a use of the result the compiler would be free to drop work whose answer nobody
    // reads.
    benchmark::DoNotOptimize(*r);
}

// The backend is made and filled ahead of the loop because the library times only the loop. It may
// call the function again with more iterations, and each call then builds its own database.
void BM_ComputeInsightSummary(benchmark::State& st) {
    kelmora::testing::Backend backend;
    fill(backend);
    for (auto _ : st)
        run_locked(backend, [](kelmora::sqlite::Connection& c) {
            // A fixed day, the last on which an action is created (2024-01-01 plus at most 365
            // days). Some due dates lie beyond it: i * 7 % 400 goes up to 399 days, which is
            // 2025-02-03.
            return kelmora::db::insights::compute_insight_summary(c, "2024-12-31");
        });
}
BENCHMARK(BM_ComputeInsightSummary)->Unit(benchmark::kMillisecond);

void BM_CollectWeeklyReportData(benchmark::State& st) {
    kelmora::testing::Backend backend;
    fill(backend);
    for (auto _ : st)
        run_locked(backend, [](kelmora::sqlite::Connection& c) {
            // Monday to Sunday, days 357 to 363 after 2024-01-01. The notes' i * 23 % 366 meets
            // each day once in 366 rows, so about 380 of the 20,000 notes are dated in this week.
            return kelmora::db::reports::collect_report_data(c, "weekly", "2024-12-23",
                                                             "2024-12-29");
        });
}
BENCHMARK(BM_CollectWeeklyReportData)->Unit(benchmark::kMillisecond);

// Goes in by the command's name and gets JSON back, so the time covers that way too and not the
// statistics alone. No end date is handed over here.
void BM_ComputeInsightsCommand(benchmark::State& st) {
    kelmora::testing::Backend backend;
    fill(backend);
    for (auto _ : st) {
        auto r = backend.call("compute_insights");
        benchmark::DoNotOptimize(r.json.size());
    }
}
BENCHMARK(BM_ComputeInsightsCommand)->Unit(benchmark::kMillisecond);

}  // namespace
