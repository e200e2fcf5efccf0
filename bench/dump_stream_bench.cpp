// Reading a streamed dump answer as it grows: an array of task items arriving in pieces of
// 256 bytes, as a chat service streams it, each piece handed to the reader in turn. The work
// per answer should grow with its size, not with its size times the number of pieces.
#include <benchmark/benchmark.h>

#include <string>

#include "ai/dump_stream.hpp"

namespace {

constexpr std::size_t kPiece = 256;

// About `bytes` of answer: a fenced array of items with every field filled.
std::string answer_of(std::size_t bytes) {
    std::string out = "```json\n[";
    for (int i = 0; out.size() < bytes; ++i) {
        if (i > 0)
            out += ",\n";
        out += "{\"title\":\"整理第 " + std::to_string(i) +
               " 周的会议记录并发给团队\",\"projectId\":" + std::to_string(i % 7 + 1) +
               ",\"status\":\"ready\",\"energy\":\"medium\",\"dueDate\":\"2025-03-14\","
               "\"plannedDate\":null,\"waitingForPersonId\":null,\"notes\":\"附上上次的行动项\"}";
    }
    return out + "]\n```";
}

void BM_DumpAnswerReader(benchmark::State& state) {
    const std::string answer = answer_of(static_cast<std::size_t>(state.range(0)));
    std::uint64_t items = 0;
    for (auto _ : state) {
        kelmora::ai::DumpAnswerReader reader;
        for (std::size_t at = 0; at < answer.size(); at += kPiece)
            items += reader.add(std::string_view(answer).substr(at, kPiece)).size();
        benchmark::DoNotOptimize(reader.taken());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
    state.counters["items"] =
        benchmark::Counter(static_cast<double>(items), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DumpAnswerReader)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
