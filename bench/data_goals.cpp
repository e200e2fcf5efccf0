// The figures of image uploads and of the statistics over years of data, each beside its goal,
// with the state before the change measured in the same run:
// - uploads through the dispatch: a 20 MB image and ten of 2 MB, as the window's page sends them
//   now (the bytes staged ahead of a small message, "staged"), as the test bridge sends them (a
//   JSON array of numbers, its long arrays read apart as bytes, "text"), and as every call was
//   once read (one value per byte, decoded from that tree, "before"); the time and the peak of
//   resident memory above what it was before;
// - the statistics (`compute_insights`' summary, `get_collection_stats`, a week's report data)
//   at two sizes of two histories (years of use, and every size crammed into one year: see
//   support/history_fill.hpp), on a connection with SQLite's default cache and without the
//   statistics indices (before), then as the program opens it; each call once from cold CPU
//   caches, as the user makes it, and back to back.
// Usage: kelmora_data_goals uploads before|text|staged
//        kelmora_data_goals statistics [small actions] [large actions]   (5000 and 50000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "db/insights.hpp"
#include "db/reports.hpp"
#include "db/statistics_indices.hpp"
#include "json/parse.hpp"
#include "shell/page_message.hpp"
#include "state.hpp"
#include "support/fixture.hpp"
#include "support/history_fill.hpp"
#include "support/proc_status.hpp"
#include "util.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using kelmora::testing::Backend;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

using kelmora::bench::status_kib;

void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double resident_mb() {
    return status_kib("VmRSS:") / 1024.0;
}
double peak_mb() {
    return status_kib("VmHWM:") / 1024.0;
}

std::vector<std::uint8_t> image_bytes(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> out(size);
    unsigned x = seed;
    for (auto& b : out)
        b = static_cast<std::uint8_t>(((x = x * 1103515245u + 12345u) >> 16) & 0xff);
    return out;
}

std::string image_call(std::int64_t entry, std::size_t size, unsigned seed) {
    std::string text = kelmora::cat("{\"progressId\":", entry, ",\"imageData\":[");
    text.reserve(size * 4 + 64);
    unsigned x = seed;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        if (i)
            text += ',';
        text += std::to_string((x >> 16) & 0xff);
    }
    text += "],\"originalName\":\"photo.jpg\"}";
    return text;
}

struct Upload {
    double ms;
    double peak_above_mb;
};

enum class Way { Before, Text, Staged };

struct Image {
    std::string text;                 // the call's JSON text (before, text)
    std::vector<std::uint8_t> bytes;  // the bytes the page posts ahead (staged)
};

Image make_image(Way way, std::int64_t entry, std::size_t size, unsigned seed) {
    if (way == Way::Staged)
        return {kelmora::cat(R"({"cmd":"upload_progress_image","args":{"progressId":)", entry,
                             R"(,"imageData":[],"originalName":"photo.jpg"},)",
                             R"("staged":[{"path":["imageData"],"token":"TOKEN"}]})"),
                image_bytes(size, seed)};
    return {image_call(entry, size, seed), {}};
}

// One upload, timed from the bytes' arrival to the answer.
Upload upload(Backend& b, const Image& image, Way way) {
    kelmora::shell::StagedBytes staged;
    reset_peak();
    double base = resident_mb();
    auto t0 = Clock::now();
    kelmora::testing::Reply r;
    if (way == Way::Before) {
        auto parsed = kelmora::json::parse_json(image.text);
        if (!parsed)
            throw std::runtime_error(parsed.error());
        r = b.call_value("upload_progress_image", parsed->value);
    } else if (way == Way::Text) {
        r = b.call("upload_progress_image", image.text);
    } else {
        // Staged as the window stages a POST's body: copied once out of what WebKit holds.
        std::string message = image.text;
        message.replace(message.find("TOKEN"), 5, staged.stage(image.bytes).value());
        r = b.call_message(message, staged);
    }
    double ms = ms_since(t0);
    if (!r.ok)
        throw std::runtime_error(r.json);
    return {ms, peak_mb() - base};
}

const char* way_name(Way way) {
    return way == Way::Before ? "before" : way == Way::Text ? "text" : "staged";
}

// One way of uploading in a process of its own, so that the memory one way left in the heap
// does not hide the other's peak.
void uploads(Way way) {
    Backend b;
    auto action = b.call("create_action", R"({"input":{"title":"photos"}})").value();
    auto entry =
        b.call("create_progress", kelmora::cat("{\"actionId\":", action.at("id").as_int64(),
                                               ",\"input\":{\"content\":\"c\"}}"))
            .value()
            .at("id")
            .as_int64();
    const std::size_t mb = 1000 * 1000;
    Image big = make_image(way, entry, 20 * mb, 1);
    std::vector<Image> small;
    for (unsigned i = 0; i < 10; ++i) small.push_back(make_image(way, entry, 2 * mb, 2 + i));
    // The first call's code warms up, and so does the memory of each size: on a virtual machine
    // the first touch of memory the process or the page cache has not held costs more than the
    // bytes (a first 20 MB file write 47 ms, the next 3 ms), which ten uploads of one size pay
    // once. The peak of memory is the first 20 MB upload's; the time is the second one's.
    upload(b, small[0], way);
    Upload first = upload(b, make_image(way, entry, 20 * mb, 99), way);
    Upload one = upload(b, big, way);
    double ten = 0;
    for (const auto& s : small) ten += upload(b, s, way).ms;
    std::printf(
        "%-7s 20 MB upload %6.0f ms (the first %6.0f ms), ten of 2 MB %6.0f ms: %5.2fx (goal "
        "<= 1.5x); peak memory %5.0f MB above the start = %5.1fx the image (goal <= 5x); the "
        "call's text %.1f MB\n",
        way_name(way), one.ms, first.ms, ten, one.ms / ten, first.peak_above_mb,
        first.peak_above_mb / 20.0, big.text.size() / 1e6);
}

struct Figures {
    double insights, collection, report;
};

// A statistic is computed once, as the user opens a screen or asks for a report, after the window
// has drawn: the CPU's caches hold other work by then. Back to back, a database of 5,000 actions
// stays in those caches from one run to the next and one of 50,000 does not, which measures the
// cache rather than the work; so each cold run starts after a write of a buffer larger than the
// last-level cache.
void evict_cpu_caches() {
    static std::vector<unsigned char> buffer(std::size_t{256} << 20);
    volatile unsigned char* bytes = buffer.data();
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        bytes[i] = static_cast<unsigned char>(bytes[i] + 1);
}

enum class Cache { cold, warm };

template <class F>
double median_ms(int runs, Cache cache, F&& work) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        if (cache == Cache::cold)
            evict_cpu_caches();
        auto t0 = Clock::now();
        work();
        t.push_back(ms_since(t0));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

template <class F>
void check(Backend& b, F&& work) {
    auto r = kelmora::with_connection(b.state(), std::forward<F>(work));
    if (!r)
        throw std::runtime_error(r.error().text());
}

Figures measure(Backend& b, int runs, Cache cache) {
    Figures f{};
    f.insights = median_ms(runs, cache, [&] {
        check(b, [](kelmora::sqlite::Connection& c) {
            return kelmora::db::insights::compute_insight_summary(c, "2024-12-31");
        });
    });
    f.collection = median_ms(runs, cache, [&] {
        auto r = b.call("get_collection_stats", R"({"collectionId":1})");
        if (!r.ok)
            throw std::runtime_error(r.json);
    });
    f.report = median_ms(runs, cache, [&] {
        check(b, [](kelmora::sqlite::Connection& c) {
            return kelmora::db::reports::collect_report_data(c, "weekly", "2024-12-23",
                                                             "2024-12-29");
        });
    });
    return f;
}

// The connection as it was: SQLite's default cache, no map, none of the statistics indices.
void as_before(Backend& b) {
    check(b, [](kelmora::sqlite::Connection& c) -> kelmora::sqlite::Result<void> {
        for (const auto& index : kelmora::db::statistics_indices())
            KELMORA_TRY(c.execute(kelmora::cat("DROP INDEX IF EXISTS ", index.name)));
        KELMORA_TRY(c.execute("PRAGMA cache_size = -2000"));
        KELMORA_TRY(c.execute("PRAGMA mmap_size = 0"));
        return c.execute("PRAGMA shrink_memory");
    });
}

void as_now(Backend& b) {
    check(b, [](kelmora::sqlite::Connection& c) -> kelmora::sqlite::Result<void> {
        kelmora::db::add_statistics_indices(c);
        KELMORA_TRY(c.execute(kelmora::cat("PRAGMA cache_size = -", kelmora::db::kCacheKib)));
        return c.execute(kelmora::cat("PRAGMA mmap_size = ", kelmora::db::kMmapBytes));
    });
}

struct History {
    const char* name;
    std::string (*fill)(int actions);
};

void statistics(const History& history, int small, int large) {
    // [size][cold, warm]
    Figures before[2][2], now[2][2];
    double file_mb[2];
    int sizes[2] = {small, large};
    for (int k = 0; k < 2; ++k) {
        Backend b;
        as_before(b);  // filled as the program before filled it
        check(b, [&](kelmora::sqlite::Connection& c) {
            return c.execute_batch(history.fill(sizes[k]));
        });
        auto db = b.data_dir() / "kelmora.db";
        auto wal = b.data_dir() / "kelmora.db-wal";
        file_mb[k] = (std::filesystem::file_size(db) +
                      (std::filesystem::exists(wal) ? std::filesystem::file_size(wal) : 0)) /
                     1e6;
        int runs = sizes[k] > 20000 ? 5 : 9;
        measure(b, 1, Cache::warm);
        before[k][0] = measure(b, runs, Cache::cold);
        before[k][1] = measure(b, runs, Cache::warm);
        as_now(b);
        measure(b, 1, Cache::warm);
        now[k][0] = measure(b, runs, Cache::cold);
        now[k][1] = measure(b, runs, Cache::warm);
    }
    std::printf("\nStatistics over %s (%d actions: %.1f MB file; %d: %.1f MB)\n", history.name,
                small, file_mb[0], large, file_mb[1]);
    std::printf("%-34s %10s %10s %8s   %10s %10s %8s  %s\n", "figure (median)", "before", "",
                "growth", "now", "", "growth", "goal");
    auto row = [&](const char* name, double Figures::*field, int cache) {
        double b0 = before[0][cache].*field, b1 = before[1][cache].*field;
        double n0 = now[0][cache].*field, n1 = now[1][cache].*field;
        std::printf("%-34s %7.2f ms %7.2f ms %7.1fx   %7.2f ms %7.2f ms %7.1fx  <= 12x\n",
                    kelmora::cat(name, cache == 0 ? "" : ", back to back").c_str(), b0, b1,
                    b1 / b0, n0, n1, n1 / n0);
    };
    for (int cache = 0; cache < 2; ++cache) {
        row("compute_insights", &Figures::insights, cache);
        row("get_collection_stats", &Figures::collection, cache);
        row("a week's report data", &Figures::report, cache);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    try {
        std::string way = argc > 2 ? argv[2] : "";
        if (what == "uploads" && (way == "before" || way == "text" || way == "staged")) {
            uploads(way == "before" ? Way::Before : way == "text" ? Way::Text : Way::Staged);
        } else if (what == "statistics") {
            int small = argc > 2 ? std::atoi(argv[2]) : 5000;
            int large = argc > 3 ? std::atoi(argv[3]) : 50000;
            statistics({"years of use", kelmora::bench::years_fill}, small, large);
            statistics({"a crammed year", kelmora::bench::history_fill}, small, large);
        } else {
            std::fprintf(stderr,
                         "usage: kelmora_data_goals uploads before|text|staged | statistics [small "
                         "large]\n");
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
