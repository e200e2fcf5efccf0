// The indices the statistics read by: made on files of every version, and the figures are the
// same with them as without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/collections.hpp"
#include "db/database.hpp"
#include "db/insight_world.hpp"
#include "db/insights.hpp"
#include "db/report_world.hpp"
#include "db/statistics_indices.hpp"
#include "json/writer.hpp"
#include "sqlite/query.hpp"
#include "support/fixture.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

using testing::TempDir;

// The list also holds the indices SQLite makes by itself; the caller only looks for certain names
// in it.
std::vector<std::string> index_names(sqlite::Connection& c) {
    std::vector<std::string> out;
    auto s = *c.prepare("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
    while (*s.step()) out.push_back(s.column_text(0));
    return out;
}

// Returns void because a failed ASSERT leaves the function with a bare return. There is no IF
// EXISTS, so an index that was never made fails here, which shows that the earlier figures were
// taken with the indices in place.
void drop_statistics_indices(sqlite::Connection& c) {
    for (const auto& index : db::statistics_indices())
        ASSERT_TRUE(c.execute(cat("DROP INDEX ", index.name)));
}

// Stamps the expressions must not read differently: no completion, an empty one, a text that
// is no date, a date without a time, a time past midnight; due dates of open actions the same.
constexpr const char* kOddStamps =
    "INSERT INTO actions (title, project_id, status, created_at, completed_at, updated_at) VALUES"
    " ('none', 2, 'done', '2024-03-09 23:59:59', NULL, '2024-03-09 00:00:00'),"
    " ('empty', 2, 'done', '', '', ''),"
    " ('word', 2, 'done', 'yesterday', 'soon', 'later'),"
    " ('plain date', 2, 'done', '2024-03-01', '2024-03-08', '2024-03-08'),"
    " ('late', 2, 'dropped', '2024-02-25 23:59:59', '2024-02-26 00:00:00', '2024-03-10 23:59:59');"
    "INSERT INTO actions (title, status, due_date) VALUES ('due word', 'ready', 'soon'),"
    " ('due empty', 'doing', ''), ('due with a time', 'waiting', '2024-02-25T08:00:00'),"
    " ('due at midnight', 'blocked', '2024-03-10 00:00:00'), ('due done', 'done', '2024-01-01'),"
    " ('due late at night', 'inbox', '2024-03-09 23:00');"
    "INSERT INTO action_progress (action_id, content, occurred_at) VALUES"
    " (1, 'no date', 'someday'), (1, 'a time', '2024-03-05 10:00:00'), (1, 'empty', '');"
    "INSERT INTO project_collections (id, name) VALUES (1, 'c');"
    "UPDATE projects SET collection_id = 1 WHERE id IN (1, 2, 3);";

TEST(StatisticsIndices, FiguresAreTheSameWithAndWithoutThem) {
    testing::InsightWorld insights;
    // The script uses fixed ids such as project 2 and action 1, so it has to run after the world
    // has filled the database.
    ASSERT_TRUE(insights.db.connection().execute_batch(kOddStamps));
    testing::ReportWorld reports;
    ASSERT_TRUE(reports.db.connection().execute_batch(kOddStamps));
    // Gives seven texts in a fixed order: three summaries, two reports and two collection
    // statistics. An error is recorded as its text, so a call that fails must fail in the same way
    // with and without the indices.
    auto figures = [&] {
        std::vector<std::string> out;
        for (const char* today : {"2024-03-10", "2024-02-26", "not a date"}) {
            auto s = db::insights::compute_insight_summary(insights.db.connection(), today);
            out.push_back(s ? json::to_json(*s) : s.error().text());
        }
        // The first range is the week ReportWorld is built around; the second covers odd rows,
        // such as the completion on '2024-03-08' without a time.
        for (auto [start, end] :
             {std::pair{"2024-05-06", "2024-05-12"}, {"2024-03-01", "2024-03-10"}})
            out.push_back(json::to_json(reports.collect("weekly", start, end)));
        // The script creates collection 1 and puts projects 1 to 3 into it; it does not create
        // collection 2.
        for (std::int64_t collection : {1, 2}) {
            auto stats = db::collections::get_collection_stats(reports.db.connection(), collection);
            out.push_back(stats ? json::to_json(*stats) : stats.error().text());
        }
        return out;
    };
    auto with = figures();
    // Two equal error texts would pass the comparison below, so this makes sure that the first
    // entry is a JSON object with real figures.
    ASSERT_EQ(with.front().front(), '{') << with.front();  // the summary of 2024-03-10
    drop_statistics_indices(insights.db.connection());
    drop_statistics_indices(reports.db.connection());
    EXPECT_EQ(figures(), with);
}

TEST(StatisticsIndices, AnOlderFileGetsThemWhenOpened) {
    TempDir dir;
    auto path = dir.path() / "kelmora.db";
    {
        auto c = *sqlite::Connection::open(path, sqlite::Create::Yes);
        // Builds the file up to step 10 and stores that version, so init_db has steps 11 to 15
        // left to run.
        ASSERT_TRUE(db::run_steps(c, 0, 10));
        ASSERT_TRUE(db::set_schema_version(c, "10"));
        ASSERT_TRUE(
            c.execute("INSERT INTO actions (title, status, completed_at) VALUES ('kept', 'done', "
                      "'2024-01-02 03:04:05')"));
    }
    for (int open = 0; open < 2; ++open) {  // the second open finds them in place
        auto c = db::init_db(path);
        ASSERT_TRUE(c) << c.error().message;
        auto names = index_names(*c);
        // Taken from the same list that drop_statistics_indices uses, so an index added there is
        // checked here as well.
        for (const auto& index : db::statistics_indices())
            EXPECT_NE(std::find(names.begin(), names.end(), index.name), names.end()) << index.name;
        // date() cuts the time off, so '2024-01-02 03:04:05' matches the day; the count must stay
        // 1 after both opens.
        EXPECT_EQ(*sqlite::query_row(*c,
                                     "SELECT COUNT(*) FROM actions WHERE status = 'done' AND "
                                     "date(completed_at) = '2024-01-02'",
                                     sqlite::column<std::int64_t>(0)),
                  1);
    }
}

}  // namespace
}  // namespace kelmora
