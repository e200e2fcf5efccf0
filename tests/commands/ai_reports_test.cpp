// Reports and the insight narrative through the dispatch table, against a fake chat service.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "ai/client.hpp"
#include "ai/config.hpp"
#include "ai/insight_prompt.hpp"
#include "ai/report_prompt.hpp"
#include "ai/service.hpp"
#include "db/insights.hpp"
#include "db/reports.hpp"
#include "base/local_time.hpp"
#include "support/calls.hpp"
#include "support/fake_chat_server.hpp"
#include "support/fixture.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

using testing::FakeChatServer;

// One emitted report event with its payload already parsed, so a test can read single fields
// instead of comparing JSON text.
struct Event {
    std::string name;
    boost::json::value payload;
};

// Each test gets its own backend, chat server and log capture. Commands go in through `b`, the
// fake service answers from the script set on `server`, and results come back as the call's value,
// as events emitted by the shell, or as log lines. Streaming commands return before their text
// arrives, so their events have to be waited for.
class AiReportsTest : public ::testing::Test {
  protected:
    // The server is a member and so exists before this runs, which makes its address available
    // here. The model name is part of the request bodies that the tests rebuild and compare.
    void SetUp() override { configure(server.base_url(), "sk-test", "model-r"); }

    // The three settings are saved together, so a test that changes one passes the other two
    // again. A failed save is fatal for this helper alone: a test body that calls it keeps
    // running, whereas from SetUp() the body is skipped.
    void configure(std::string url, std::string key, std::string model) {
        auto saved =
            ai::save_ai_config(b.app(), {std::move(url), std::move(key), std::move(model)});
        ASSERT_TRUE(saved) << saved.error();
    }

    // The events of one session, once its stream has ended (or after the bound, whatever came).
    std::vector<Event> stream_events(std::string_view session) {
        // The deadline is set once, before the loop, so the 30 s bound the whole wait and are not
        // renewed when another event arrives.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            // Both are reset on each poll because the emitted events are read again from the
            // start; keeping them would add the same event twice.
            std::vector<Event> out;
            bool ended = false;
            for (const auto& e : b.shell().emitted()) {
                // The name is checked before the payload is parsed, because `at("sessionId")`
                // throws on an object without that key.
                if (!e.event.starts_with("ai-report-"))
                    continue;
                auto payload = boost::json::parse(e.payload);
                if (payload.at("sessionId").as_string() != session)
                    continue;
                // Done and error both count as the end. The scan still goes on to the last emitted
                // event, so a second ending already present is returned too and shows up in the
                // callers' size checks.
                ended = ended || e.event != "ai-report-chunk";
                out.push_back({e.event, std::move(payload)});
            }
            // After a timeout this returns whatever came, possibly nothing, so callers check the
            // size or the names before they trust an index.
            if (ended || std::chrono::steady_clock::now() > deadline)
                return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Starts a report stream over a period that is not looked at; the call must succeed.
    void start_report_stream(std::string_view type, std::string_view session) {
        // Success here means that the stream was accepted. Trouble with the service comes later,
        // as an error event of the session.
        auto r = b.call_value("ai_generate_report_stream", {{"input",
                                                             {{"reportType", type},
                                                              {"startDate", "a"},
                                                              {"endDate", "b"},
                                                              {"sessionId", session}}}});
        ASSERT_TRUE(r.ok) << r;
    }

    std::size_t events_of(std::string_view session) {
        // Counts what has been emitted so far, without waiting and whatever the event's name. It
        // searches the raw payload text, so it relies on no space after the colon: for `r1` it
        // looks for `"sessionId":"r1"`, where the closing quote keeps `r10` from matching.
        std::size_t n = 0;
        for (const auto& e : b.shell().emitted())
            if (e.payload.find(cat("\"sessionId\":", FakeChatServer::json_string(session))) !=
                std::string::npos)
                ++n;
        return n;
    }

    // Some data for the report: an action done today and one waiting.
    void some_actions() {
        // The action has no project, so the report prompt lists it under 未分配项目, which the one-shot
        // test looks for.
        testing::run_sql(b,
                         "INSERT INTO actions (title, status, completed_at) VALUES ('写周报', "
                         "'done', datetime('now'))");
        testing::run_sql(b, "INSERT INTO actions (title, status) VALUES ('等回音', 'waiting')");
    }

    // Members are destroyed in reverse order: the log capture first, then the server, and the
    // backend last.
    testing::Backend b;
    FakeChatServer server;
    testing::LogCapture logs;
};

TEST_F(AiReportsTest, AOneShotReportSendsTheReportMessagesAndTrimsTheAnswer) {
    some_actions();
    // The answer ends with U+3000, the ideographic space, so trimming has to know more than ASCII
    // white space. The line break inside the text must survive.
    server.script({FakeChatServer::completion("\n\n  ## 总结\n本周完成一项。 \u3000\n")});
    // Read once, so that the command, the expected data and the lookup of a stored report use the
    // same date even if midnight passes during the test.
    auto today = local_date_today();
    auto r = b.call_value(
        "ai_generate_report",
        {{"input", {{"reportType", "weekly"}, {"startDate", today}, {"endDate", today}}}});
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value(), "## 总结\n本周完成一项。");

    // The request carries the system message of a weekly report and the period's data.
    auto requests = server.requests();
    // Fatal on purpose: the checks below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    // The expected prompt is rebuilt from the same database with the program's own functions. The
    // comparison therefore pins which data, model and parameters are sent, not the wording of the
    // prompt.
    auto data = with_connection(b.state(), [&](sqlite::Connection& c) {
        return db::reports::collect_report_data(c, "weekly", today, today);
    });
    ASSERT_TRUE(data);
    EXPECT_EQ(requests[0].target, "/v1/chat/completions");
    EXPECT_EQ(requests[0].body,
              ai::request_body(
                  ai::chat_request("model-r", ai::prompts::build_report_system_prompt("weekly"),
                                   ai::prompts::build_report_prompt(*data), 2000, 0.5f),
                  false));
    // A literal check beside the rebuilt one: two prompts that both lacked the action would still
    // be equal.
    EXPECT_NE(requests[0].body.find("- [未分配项目] 写周报"), std::string::npos);
    // Nothing is stored and no event is sent.
    auto stored =
        call_ok(b, "get_ai_report",
                {{"input", {{"reportType", "weekly"}, {"startDate", today}, {"endDate", today}}}});
    EXPECT_TRUE(stored.is_null());
    EXPECT_TRUE(b.shell().emitted().empty());
}

TEST_F(AiReportsTest, AOneShotReportOfOnlyWhiteSpaceIsEmpty) {
    server.script({FakeChatServer::completion(" \n\t ")});
    auto r = b.call("ai_generate_report", R"({"input":["daily","2024-05-10","2024-05-10"]})");
    ASSERT_TRUE(r.ok) << r;
    // White space trims down to an empty string and counts as success, whereas a null content,
    // tested below, is an error.
    EXPECT_EQ(r.json, "\"\"");
}

TEST_F(AiReportsTest, OneShotFailures) {
    server.script({FakeChatServer::error("401 Unauthorized", "invalid_request_error", "bad key")});
    auto failed = b.call("ai_generate_report",
                         R"({"input":{"reportType":"daily","startDate":"a","endDate":"b"}})");
    // The service's error type and message are joined as `type: message`. The caller and the log
    // get the same joined text behind different prefixes.
    EXPECT_EQ(failed.error(), "AI 请求失败: invalid_request_error: bad key");
    EXPECT_EQ(logs.messages(ai::kAiLogTarget),
              (std::vector<std::string>{"[AI] 报告生成请求失败: invalid_request_error: bad key"}));

    // A well-formed answer whose content is JSON null. The request itself succeeded, so the error
    // does not carry the request-failure prefix.
    server.script({FakeChatServer::completion_json("null")});
    auto empty = b.call("ai_generate_report",
                        R"({"input":{"reportType":"daily","startDate":"a","endDate":"b"}})");
    EXPECT_EQ(empty.error(), "AI 未返回有效内容");
}

TEST_F(AiReportsTest, AStreamedReportSendsItsPiecesThenTheWholeText) {
    // Three pieces should give three chunk events and one done event, whose content is the pieces
    // joined: `## 日报`, a line break and `完成` become `## 日报\n完成`.
    server.script(
        {FakeChatServer::events(FakeChatServer::answer_chunks({"## 日报", "\n", "完成"}))});
    auto r = b.call("ai_generate_report_stream",
                    R"({"input":{"reportType":"daily","startDate":"2024-05-10",
                        "endDate":"2024-05-10","sessionId":"s-report"}})");
    ASSERT_TRUE(r.ok) << r;
    // The call answers null; the text travels in the events alone.
    EXPECT_EQ(r.json, "null");
    auto got = stream_events("s-report");
    std::vector<std::string> names, contents;
    for (const auto& e : got) {
        names.push_back(e.name);
        contents.emplace_back(e.payload.at("content").as_string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ai-report-chunk", "ai-report-chunk",
                                               "ai-report-chunk", "ai-report-done"}));
    EXPECT_EQ(contents, (std::vector<std::string>{"## 日报", "\n", "完成", "## 日报\n完成"}));

    auto collected = with_connection(b.state(), [&](sqlite::Connection& c) {
        return db::reports::collect_report_data(c, "daily", "2024-05-10", "2024-05-10");
    });
    ASSERT_TRUE(collected);
    // The body matches that of a one-shot report built from the same parameters, except for the
    // last argument, which is true for a stream and false for a one-shot call.
    EXPECT_EQ(server.requests().at(0).body,
              ai::request_body(
                  ai::chat_request("model-r", ai::prompts::build_report_system_prompt("daily"),
                                   ai::prompts::build_report_prompt(*collected), 2000, 0.5f),
                  true));
}

TEST_F(AiReportsTest, AStreamThatFailsAfterSomeChunksEndsWithOneError) {
    // Two pieces, then the connection closes before the end marker.
    server.script(
        {FakeChatServer::events({FakeChatServer::chunk("一"), FakeChatServer::chunk("二")})});
    start_report_stream("weekly", "s-cut");
    auto got = stream_events("s-cut");
    // Two chunks and one error: pieces already sent stay sent, and no done event follows a cut
    // stream.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].name, "ai-report-chunk");
    EXPECT_EQ(got[1].name, "ai-report-chunk");
    EXPECT_EQ(got[2].name, "ai-report-error");
    EXPECT_TRUE(std::string(got[2].payload.at("error").as_string()).starts_with("流式接收失败: "))
        << got[2].payload;
    // The log is read as soon as the error event has been seen, so the line has to be written
    // before that event is sent.
    auto lines = logs.messages(ai::kAiLogTarget);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[AI] 流式接收出错: ")) << lines[0];
}

TEST_F(AiReportsTest, InsightStreamFailuresAreItsErrorEvents) {
    // An error status is read as a failed stream.
    server.script({FakeChatServer::error("500 Internal Server Error", "server_error", "down")});
    // The call succeeds although the service answers 500, because the status is seen only after
    // the command has returned.
    ASSERT_TRUE(b.call("ai_generate_insights_stream", R"({"sessionId":"s-down"})").ok);
    auto got = stream_events("s-down");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ai-report-error");
    EXPECT_EQ(got[0].payload.at("error"), "流式接收失败: server_error: down");

    // A key that cannot go into a header: the client refuses to open the stream.
    configure(server.base_url(), "sk\r\nX: 1", "model-r");
    // The line break in the key makes the client refuse, yet the call still succeeds. The refusal
    // arrives as an event with the request-failure prefix, not the receive-failure prefix of the
    // stream above.
    ASSERT_TRUE(b.call("ai_generate_insights_stream", R"({"sessionId":"s-refused"})").ok);
    got = stream_events("s-refused");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ai-report-error");
    EXPECT_TRUE(std::string(got[0].payload.at("error").as_string()).starts_with("AI 请求失败: "))
        << got[0].payload;

    auto lines = logs.messages(ai::kAiLogTarget);
    // One line for each failed stream, in the order they ran. The first stream's end is awaited
    // before the second starts, which keeps that order fixed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[AI] 洞察流式接收出错: server_error: down");
    EXPECT_TRUE(lines[1].starts_with("[AI] 创建洞察流式请求失败: ")) << lines[1];
    // The one request belongs to the first stream; the refused one never reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

// This command answers twice: the statistics as the value of the call, and the narrative about
// them through events.
TEST_F(AiReportsTest, TheInsightStreamAnswersTheStatisticsItWritesAbout) {
    some_actions();
    server.script({FakeChatServer::events(FakeChatServer::answer_chunks({"## 现状概括", "平稳"}))});
    auto r = b.call("ai_generate_insights_stream", R"({"sessionId":"s-insight"})");
    ASSERT_TRUE(r.ok) << r;
    auto got = stream_events("s-insight");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().name, "ai-report-done");
    EXPECT_EQ(got.back().payload.at("content"), "## 现状概括平稳");

    // The answer is the summary of today, and the request was written from the same figures.
    auto summary = with_connection(b.state(), [&](sqlite::Connection& c) {
        // Computed again after the stream. Nothing changes the data in between, so the figures
        // must equal those the command used.
        return db::insights::compute_insight_summary(c, local_date_today());
    });
    ASSERT_TRUE(summary);
    EXPECT_EQ(r.json, json::to_json(*summary));
    // The separate statistics command must give the same JSON text, so a caller can use either
    // answer.
    EXPECT_EQ(r.json, b.call("compute_insights").json);
    EXPECT_EQ(
        server.requests().at(0).body,
        ai::request_body(ai::chat_request("model-r", std::string(ai::prompts::kInsightSystemPrompt),
                                          ai::prompts::build_insight_prompt(*summary), 800, 0.5f),
                         true));
}

// A session id is a label on events, not a key that admits one stream at a time: the second call
// neither replaces the first nor is refused.
TEST_F(AiReportsTest, TwoStreamsWithTheSameSessionBothReport) {
    server.script({FakeChatServer::events(FakeChatServer::answer_chunks({"x"}))});
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(b.call("ai_generate_insights_stream", R"({"sessionId":"same"})").ok);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // stream_events() cannot serve here, since it returns at the first ending of a session and
    // both streams share one. Each comparison adds 0 or 1, so this counts the done events.
    auto done = [&] {
        int n = 0;
        for (const auto& e : b.shell().emitted()) n += e.event == "ai-report-done";
        return n;
    };
    while (done() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Also catches a timeout, where the count is still below two.
    EXPECT_EQ(done(), 2);
}

// A refused call starts no task: no event ever carries its session id, while a stream started
// after it runs to its end.
TEST_F(AiReportsTest, RefusalsBeforeTheTaskStartsSendNoEvent) {
    server.script({FakeChatServer::events(FakeChatServer::answer_chunks({"ok"}))});
    // Shared by the three calls made after the lock is poisoned, which must fail with identical
    // text.
    const std::string poisoned_text =
        "Lock error: 获取数据库锁失败: poisoned lock: another task failed inside";
    struct Case {
        std::string command;
        std::string args;
        std::string error;
    };
    // Two kinds of refusal with different prefixes. A value of the wrong JSON type or a missing
    // field fails as `invalid args`, while a string that is no known type fails as `Invalid
    // input`. Names are matched exactly: `Daily` fails on its capital and `weekly ` on its
    // trailing space.
    const Case bad_type[] = {
        {"ai_generate_report_stream",
         R"({"input":{"reportType":"Daily","startDate":"a","endDate":"b","sessionId":"r1"}})",
         "Invalid input: 不支持的报告类型: Daily"},
        {"ai_generate_report",
         R"({"input":{"reportType":"monthly","startDate":"a","endDate":"b"}})",
         "Invalid input: 不支持的报告类型: monthly"},
        // Only a string is read, as before the type was an enumeration.
        {"ai_generate_report", R"({"input":{"reportType":7,"startDate":"a","endDate":"b"}})",
         "invalid args `input` for command `ai_generate_report`: invalid type: integer `7`, "
         "expected a string"},
        {"ai_generate_report",
         R"({"input":{"reportType":{"daily":null},"startDate":"a","endDate":"b"}})",
         "invalid args `input` for command `ai_generate_report`: invalid type: map, expected a "
         "string"},
        {"ai_generate_report", R"({"input":["weekly ","a","b"]})",
         "Invalid input: 不支持的报告类型: weekly "},
        {"ai_generate_report_stream",
         R"({"input":{"reportType":"daily","startDate":"a","endDate":"b"}})",
         "invalid args `input` for command `ai_generate_report_stream`: missing field `sessionId`"},
        {"ai_generate_insights_stream", R"({"sessionId":7})",
         "invalid args `sessionId` for command `ai_generate_insights_stream`: invalid type: "
         "integer `7`, expected a string"},
    };
    for (const auto& c : bad_type) EXPECT_EQ(b.call(c.command, c.args).error(), c.error) << c.args;

    // Incomplete settings come before the period's data; the arguments, the report type among
    // them, are read before either.
    configure(server.base_url(), "sk-test", "");
    // The `monthly` case fixes the order of the checks: the model is empty, yet the error is about
    // the report type, so arguments are judged before settings.
    const Case unconfigured[] = {
        {"ai_generate_report_stream",
         R"({"input":{"reportType":"daily","startDate":"a","endDate":"b","sessionId":"r2"}})",
         "请先在设置中配置 AI"},
        {"ai_generate_report",
         R"({"input":{"reportType":"weekly","startDate":"a","endDate":"b"}})",
         "请先在设置中配置 AI"},
        {"ai_generate_report",
         R"({"input":{"reportType":"monthly","startDate":"a","endDate":"b"}})",
         "Invalid input: 不支持的报告类型: monthly"},
        {"ai_generate_insights_stream", R"({"sessionId":"r3"})", "请先在设置中配置 AI"},
    };
    for (const auto& c : unconfigured)
        EXPECT_EQ(b.call(c.command, c.args).error(), c.error) << c.args;

    // A period query that fails, then a poisoned lock.
    configure(server.base_url(), "sk-test", "model-r");
    // Renaming the table makes the period query and the insight query fail inside SQLite, which
    // shows that data is read before any stream starts and that its failure is the call's own
    // error.
    testing::run_sql(b, "ALTER TABLE blockers RENAME TO blockers_gone");
    EXPECT_EQ(
        b.call("ai_generate_report_stream",
               R"({"input":{"reportType":"daily","startDate":"a","endDate":"b","sessionId":"r4"}})")
            .error(),
        "Database error: no such table: blockers");
    EXPECT_EQ(b.call("ai_generate_insights_stream", R"({"sessionId":"r5"})").error(),
              "Database error: no such table: blockers");
    // Put back so that the errors below can come from the lock alone.
    testing::run_sql(b, "ALTER TABLE blockers_gone RENAME TO blockers");
    try {
        // The exception leaves the block while the guard is still held, and that is what poisons
        // the lock. Nothing here clears it afterwards, so this step stays behind the ones that
        // need the database.
        auto guard = b.state().db.lock();
        throw std::runtime_error("a holder fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(
        b.call("ai_generate_report_stream",
               R"({"input":{"reportType":"daily","startDate":"a","endDate":"b","sessionId":"r6"}})")
            .error(),
        poisoned_text);
    EXPECT_EQ(b.call("ai_generate_insights_stream", R"({"sessionId":"r7"})").error(),
              poisoned_text);
    EXPECT_EQ(b.call("ai_generate_report",
                     R"({"input":{"reportType":"daily","startDate":"a","endDate":"b"}})")
                  .error(),
              poisoned_text);

    // No request went out for any of them.
    EXPECT_TRUE(server.requests().empty());
    // These are the session ids given to the refused streams above; a new refused stream needs its
    // id added here. One-shot calls carry no id and are covered by the request check.
    for (auto session : {"r1", "r2", "r3", "r4", "r5", "r6", "r7"})
        EXPECT_EQ(events_of(session), 0u);
}

TEST_F(AiReportsTest, AnUnreachableServiceIsTheStreamsError) {
    // A port nothing listens on: the one-shot call fails, the stream reports it as its event.
    configure("http://127.0.0.1:1/v1", "sk-test", "model-r");
    auto r = b.call("ai_generate_report",
                    R"({"input":{"reportType":"daily","startDate":"a","endDate":"b"}})");
    // Only the fixed start is compared, because the rest is the transport's own text.
    EXPECT_TRUE(r.error().starts_with("AI 请求失败: http error: ")) << r;
    // The same settings that made the one-shot call fail let this one succeed: the connection is
    // tried after the command has returned.
    start_report_stream("daily", "s-x");
    auto got = stream_events("s-x");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ai-report-error");
    // The cause is the same as for the one-shot call, but a failed connection counts as a receive
    // failure in a stream, unlike a key the client refuses to send.
    EXPECT_TRUE(std::string(got[0].payload.at("error").as_string())
                    .starts_with("流式接收失败: http error: "))
        << got[0].payload;
}

}  // namespace
}  // namespace kelmora
