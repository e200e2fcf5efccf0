// One dispatch round trip (decode, lock, SQL, encode) beside the same read through the bare C
// API on the same file, the latest progress of one frame's rows asked row by row beside one
// batched call, and the migration of a new file.
#include <benchmark/benchmark.h>

#include "db/database.hpp"
#include "support/fixture.hpp"
#include "support/raw_db.hpp"

namespace {

void BM_GetSetting_Dispatch(benchmark::State& st) {
    kelmora::testing::Backend backend;
    backend.call("set_setting", R"({"key":"notification_enabled","value":"true"})");
    boost::json::value args = boost::json::object{{"key", "notification_enabled"}};
    for (auto _ : st) benchmark::DoNotOptimize(backend.call_value("get_setting", args));
}
BENCHMARK(BM_GetSetting_Dispatch);

void BM_GetSetting_Raw(benchmark::State& st) {
    kelmora::testing::Backend backend;
    backend.call("set_setting", R"({"key":"notification_enabled","value":"true"})");
    kelmora::bench::RawDb raw(backend.data_dir() / "kelmora.db");
    sqlite3_stmt* q = raw.prepare("SELECT value FROM settings WHERE key = ?1");
    for (auto _ : st) {
        sqlite3_bind_text(q, 1, "notification_enabled", -1, SQLITE_STATIC);
        raw.run(q, [](sqlite3_stmt* s) { benchmark::DoNotOptimize(sqlite3_column_text(s, 0)); });
    }
    sqlite3_finalize(q);
}
BENCHMARK(BM_GetSetting_Raw);

// About as many rows as one frame of a scrolled list draws, each action with two entries.
constexpr int kFrameRows = 27;

std::vector<std::int64_t> actions_with_progress(kelmora::testing::Backend& backend) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < kFrameRows; ++i) {
        auto action = backend.call_value(
            "create_action", boost::json::object{{"input", boost::json::object{{"title", "row"}}}});
        auto id = action.value().at("id").as_int64();
        for (const char* content : {"first", "second"})
            backend.call_value(
                "create_progress",
                boost::json::object{{"actionId", id},
                                    {"input", boost::json::object{{"content", content}}}});
        ids.push_back(id);
    }
    return ids;
}

void BM_LatestProgress_PerRow(benchmark::State& st) {
    kelmora::testing::Backend backend;
    auto ids = actions_with_progress(backend);
    for (auto _ : st)
        for (auto id : ids)
            benchmark::DoNotOptimize(
                backend.call_value("get_latest_progress", boost::json::object{{"actionId", id}}));
}
BENCHMARK(BM_LatestProgress_PerRow);

void BM_LatestProgress_Batch(benchmark::State& st) {
    kelmora::testing::Backend backend;
    auto ids = actions_with_progress(backend);
    boost::json::value args =
        boost::json::object{{"actionIds", boost::json::array(ids.begin(), ids.end())}};
    for (auto _ : st)
        benchmark::DoNotOptimize(backend.call_value("get_latest_progress_batch", args));
}
BENCHMARK(BM_LatestProgress_Batch);

void BM_MigrateNewFile(benchmark::State& st) {
    kelmora::testing::TempDir dir;
    int n = 0;
    for (auto _ : st) {
        auto conn = kelmora::db::init_db(dir.path() / ("db" + std::to_string(n++) + ".db"));
        benchmark::DoNotOptimize(conn.has_value());
    }
}
BENCHMARK(BM_MigrateNewFile)->Unit(benchmark::kMillisecond);

}  // namespace
