// Listing 10,000 top-level actions (each with two subtasks) and one status change, both through
// the dispatch table.
#include <benchmark/benchmark.h>

#include "sqlite/query.hpp"
#include "state.hpp"
#include "support/fixture.hpp"

namespace {

constexpr const char* kFill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
    "INSERT INTO actions (id, title, notes, status, sort_order, due_date) "
    "SELECT i, 'action ' || i, 'some notes for action ' || i, 'ready', i % 50, '2024-05-01' FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
    "INSERT INTO actions (title, status, parent_id) SELECT 'subtask ' || i, 'inbox', (i + 1) / 2 "
    "FROM n;";

void fill(kelmora::testing::Backend& backend) {
    auto ok = kelmora::with_connection(
        backend.state(), [](kelmora::sqlite::Connection& c) { return c.execute_batch(kFill); });
    if (!ok)
        throw std::runtime_error(ok.error().text());
}

void BM_ListTopLevelActions(benchmark::State& st) {
    kelmora::testing::Backend backend;
    fill(backend);
    for (auto _ : st) {
        auto r = backend.call("list_actions", R"({"filter":null})");
        benchmark::DoNotOptimize(r.json.size());
    }
    st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_ListTopLevelActions)->Unit(benchmark::kMillisecond);

void BM_ChangeActionStatusRoundTrip(benchmark::State& st) {
    kelmora::testing::Backend backend;
    fill(backend);
    bool done = false;
    for (auto _ : st) {
        done = !done;
        auto r = backend.call("change_action_status",
                              done ? R"({"id":5000,"input":{"status":"done"}})"
                                   : R"({"id":5000,"input":{"status":"ready"}})");
        benchmark::DoNotOptimize(r.ok);
    }
}
BENCHMARK(BM_ChangeActionStatusRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
