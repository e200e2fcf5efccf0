// One dispatch round trip (decode, lock, SQL, encode) and the migration of a new file.
#include <benchmark/benchmark.h>

#include "db/database.hpp"
#include "support/fixture.hpp"

namespace {

void BM_GetSettingRoundTrip(benchmark::State& st) {
    kelmora::testing::Backend backend;
    backend.call("set_setting", R"({"key":"notification_enabled","value":"true"})");
    boost::json::value args = boost::json::object{{"key", "notification_enabled"}};
    for (auto _ : st) benchmark::DoNotOptimize(backend.call_value("get_setting", args));
}
BENCHMARK(BM_GetSettingRoundTrip);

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
