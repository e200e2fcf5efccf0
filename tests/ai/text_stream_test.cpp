// The streamed text answer: its events, their order and payloads, and its log lines.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <optional>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json/parse.hpp>

#include "ai/service.hpp"
#include "shell/page_events.hpp"
#include "support/fake_chat_server.hpp"
#include "support/fixture.hpp"
#include "support/held_page.hpp"
#include "support/run_awaitable.hpp"
#include "util.hpp"

namespace kelmora::ai {
namespace {

using testing::FakeChatServer;
using namespace std::chrono_literals;

// Runs streamed answers against a fake chat server and checks the events meant for the page.
// stream_task fills a TextStream, stream_text or spawn_text_stream runs it, and the outcome is
// zero or more chunk events followed by one done or error event, tagged with the session id. Event
// holds such an event with its payload parsed. Most tests read the events recorded by the shell;
// the last one takes them from a HeldPage. A test that spawns its streams has to poll for their
// end.
struct Event {
    std::string name;
    boost::json::value payload;
};

// The first fixture test builds its expected request body from the same model, messages, token
// limit and temperature, so a change here has to be made there too. A test that needs other log
// texts or limits changes the task before running it.
TextStream stream_task(AppHandle app, const FakeChatServer& server, std::string session,
                       std::string key) {
    TextStream t;
    t.app = std::move(app);
    t.config = AiConfig{server.base_url(), std::move(key), "model-x"};
    t.session_id = std::move(session);
    t.system = "SYS";
    t.user = "USR";
    t.max_tokens = 2000;
    t.temperature = 0.5f;
    t.logs = kReportStreamLogs;
    return t;
}

class TextStreamTest : public ::testing::Test {
  protected:
    TextStream task(std::string session = "s-1", std::string key = "sk-secret") {
        return stream_task(b.app(), server, std::move(session), std::move(key));
    }
    // Returns after the stream has ended, so a test can read events() straight away, without
    // polling.
    void run(TextStream t) { testing::run_awaitable(b.runtime(), stream_text(std::move(t))); }
    std::vector<Event> events() {
        std::vector<Event> out;
        // The shell's record can hold events that are not the stream's; the name prefix keeps only
        // those under test.
        for (const auto& e : b.shell().emitted())
            if (e.event.starts_with("ai-report-"))
                out.push_back({e.event, boost::json::parse(e.payload)});
        return out;
    }
    // Boost.JSON compares objects without regard to key order, so equality with this value says
    // nothing about the order of the keys. That needs a look at the raw payload string.
    static boost::json::value text_payload(std::string_view session, std::string_view content) {
        return {{"sessionId", session}, {"content", content}};
    }

    // Members are built from top to bottom and destroyed in reverse: the log capture begins only
    // after the backend has been constructed, and it and the server are gone before the backend
    // is.
    testing::Backend b;
    FakeChatServer server;
    testing::LogCapture logs;
};

TEST_F(TextStreamTest, SendsEveryPieceThenTheWholeTextOnce) {
    // Of the records without text, only the one whose content is an empty string gives a chunk
    // event; the empty choices list, the null content and the finishing record give none. That
    // makes three chunks and one done event.
    server.script({FakeChatServer::events(
        {FakeChatServer::chunk("第一"), R"({"choices":[]})", FakeChatServer::chunk(""),
         R"({"choices":[{"delta":{"content":null}}]})", FakeChatServer::chunk("段"),
         FakeChatServer::finish_chunk(), "[DONE]"})});
    run(task());
    auto got = events();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].name, "ai-report-chunk");
    EXPECT_EQ(got[0].payload, text_payload("s-1", "第一"));
    EXPECT_EQ(got[1].payload, text_payload("s-1", ""));
    EXPECT_EQ(got[2].payload, text_payload("s-1", "段"));
    EXPECT_EQ(got[3].name, "ai-report-done");
    EXPECT_EQ(got[3].payload, text_payload("s-1", "第一段"));
    // The payload's keys stand in their order.
    EXPECT_EQ(b.shell().emitted().back().payload, R"({"sessionId":"s-1","content":"第一段"})");
    EXPECT_EQ(server.requests().at(0).body,
              request_body(chat_request("model-x", "SYS", "USR", 2000, 0.5f), true));
    EXPECT_TRUE(logs.messages(kAiLogTarget).empty());
}

TEST_F(TextStreamTest, AnAnswerWithoutTextEndsWithAnEmptyText) {
    // No chunk event comes, yet the done event does, with an empty content: the end of a stream is
    // announced even when there was no text.
    server.script({FakeChatServer::events({FakeChatServer::finish_chunk(), "[DONE]"})});
    run(task());
    auto got = events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ai-report-done");
    EXPECT_EQ(got[0].payload, text_payload("s-1", ""));
}

TEST_F(TextStreamTest, AReadErrorEndsTheStreamAfterThePiecesSentSoFar) {
    // There is no [DONE] record, so the end of the stream counts as a failure. The three pieces
    // have gone out by then and are not taken back, and the error event stands where the done
    // event would.
    server.script({FakeChatServer::events(
        {FakeChatServer::chunk("a"), FakeChatServer::chunk("b"), FakeChatServer::chunk("c")})});
    run(task());
    auto got = events();
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i].name, "ai-report-chunk");
    EXPECT_EQ(got[3].name, "ai-report-error");
    EXPECT_EQ(
        got[3].payload,
        (boost::json::value{{"sessionId", "s-1"},
                            {"error", "流式接收失败: the stream ended before its end marker"}}));
    // The stream's own lines: the backup loop of the start-up logs its first line whenever a
    // worker gets to it, which on a busy machine can be after the capture began.
    auto lines = logs.lines();
    std::erase_if(lines, [](const auto& l) { return l.target != "kelmora_lib::ai::service"; });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].error);
    EXPECT_EQ(lines[0].message, "[AI] 流式接收出错: the stream ended before its end marker");
}

TEST_F(TextStreamTest, AnErrorStatusIsAReadError) {
    // The error status is reported as a failed reading, with the service's error type and message
    // joined by a colon. The text for a request that could not be made is a different one.
    server.script({FakeChatServer::error("401 Unauthorized", "invalid_request_error", "bad key")});
    auto t = task();
    // The task's log texts change the log line only: it names 洞察, while the error in the event
    // starts as it does for a report.
    t.logs = kInsightStreamLogs;
    run(std::move(t));
    auto got = events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ai-report-error");
    EXPECT_EQ(got[0].payload.at("error"), "流式接收失败: invalid_request_error: bad key");
    EXPECT_EQ(logs.messages(kAiLogTarget),
              std::vector<std::string>{"[AI] 洞察流式接收出错: invalid_request_error: bad key"});
}

TEST_F(TextStreamTest, AKeyThatCannotBeSentIsARefusalAndStaysOutOfLogsAndEvents) {
    // The line break in the key cannot go into a header value, so the request fails before the
    // server sees one. This failure has its own texts for event and log, and neither may quote the
    // key, which is why SECRET is searched for in both.
    run(task("s-1", "sk-SECRET\r\nX: 1"));
    auto got = events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "ai-report-error");
    std::string error(got[0].payload.at("error").as_string());
    EXPECT_TRUE(error.starts_with("AI 请求失败: ")) << error;
    EXPECT_EQ(error.find("SECRET"), std::string::npos);
    auto messages = logs.messages(kAiLogTarget);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("[AI] 创建流式请求失败: ")) << messages[0];
    EXPECT_EQ(messages[0].find("SECRET"), std::string::npos);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TextStreamTest, StreamsRunningAtOnceTagEveryEventWithTheirOwnSession) {
    // One scripted answer serves both streams, so their texts are equal and only the session id
    // tells the events apart.
    server.script({FakeChatServer::events(FakeChatServer::answer_chunks({"x", "y", "z"}))});
    spawn_text_stream(task("one"));
    spawn_text_stream(task("two"));
    auto deadline = std::chrono::steady_clock::now() + 30s;
    // Counts the events that end a stream: a chunk adds 0, an event of another name adds 1.
    auto terminals = [&] {
        int n = 0;
        for (const auto& e : events()) n += e.name != "ai-report-chunk";
        return n;
    };
    // The deadline keeps a hang from lasting forever; if it passes with a stream unfinished, the
    // comparison of the done counts fails.
    while (terminals() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    std::map<std::string, std::string> text;
    std::map<std::string, int> done;
    for (const auto& e : events()) {
        std::string session(e.payload.at("sessionId").as_string());
        if (e.name == "ai-report-chunk") {
            // operator[] creates the count as 0 at a session's first chunk. A chunk recorded after
            // its own session's done event would find 1 here.
            EXPECT_EQ(done[session], 0) << "no chunk after the done event";
            text[session] += e.payload.at("content").as_string();
        } else {
            EXPECT_EQ(e.name, "ai-report-done");
            // The done event must repeat exactly what the chunks add up to, however the pieces
            // were grouped into chunks.
            EXPECT_EQ(e.payload.at("content").as_string(), text[session]);
            ++done[session];
        }
    }
    // Comparing the whole map also rules out a second done event and a session under another name.
    EXPECT_EQ(done, (std::map<std::string, int>{{"one", 1}, {"two", 1}}));
    EXPECT_EQ(text["one"], "xyz");
}

TEST_F(TextStreamTest, ManyTransfersAgainstASilentServiceEachEndOnTimeAndABackupAnswersAtOnce) {
    // Twelve report streams and a title rewrite at once; the service never answers. Each ends
    // with its error when its own idle limit has passed, none after another's.
    server.script({FakeChatServer::silent()});
    constexpr auto kIdle = 3s;
    constexpr int kStreams = 12;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kStreams; ++i) {
        auto t = task(cat("s", i));
        // Each stream gets its own limit through its options; three seconds keeps the test short
        // and leaves room for the checks made while the transfers wait.
        t.options.limits.idle_timeout = kIdle;
        spawn_text_stream(std::move(t));
    }
    ClientOptions options;
    options.limits.idle_timeout = kIdle;
    const OneShot shot{"SYS", "TITLE", 100, 0.3f, "[AI] 标题优化请求失败: "};
    // The lambda captures nothing and takes config, shot and options by value. Parameters live in
    // the coroutine's frame, while the lambda object is gone at the end of this statement, and
    // captures would be gone with it.
    auto rewrite = boost::asio::co_spawn(
        b.runtime().io(),
        [](Runtime& rt, AiConfig config, OneShot shot,
           ClientOptions options) -> boost::asio::awaitable<Result<std::string>> {
            auto reply = co_await run_one_shot(rt, config, shot, options);
            co_return reply;
        }(b.runtime(), task().config, shot, options),
        boost::asio::use_future);

    // Every transfer is under way at once, and a backup does not wait for any of them.
    auto deadline = started + 30s;
    // Waits until 13 requests, twelve streams and the rewrite, have reached the server, so that
    // the backup is timed while they are open.
    while (server.requests().size() < kStreams + 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server.requests().size(), std::size_t{kStreams + 1});
    auto before_backup = std::chrono::steady_clock::now();
    auto made = b.call("create_backup_now");
    EXPECT_TRUE(made.ok) << made;
    EXPECT_LT(std::chrono::steady_clock::now() - before_backup, kIdle);

    std::map<std::string, std::chrono::steady_clock::duration> ended;
    std::optional<std::chrono::steady_clock::duration> rewrite_ended;
    while ((ended.size() < kStreams || !rewrite_ended) &&
           std::chrono::steady_clock::now() < deadline) {
        // try_emplace keeps the time at which a session was first seen, so later rounds over the
        // same events do not move it.
        for (const auto& e : events())
            ended.try_emplace(std::string(e.payload.at("sessionId").as_string()),
                              std::chrono::steady_clock::now() - started);
        // wait_for(0s) asks without blocking, so the rewrite is watched in the same loop as the
        // streams.
        if (!rewrite_ended && rewrite.wait_for(0s) == std::future_status::ready)
            rewrite_ended = std::chrono::steady_clock::now() - started;
        std::this_thread::sleep_for(5ms);
    }
    const std::string timed_out = "http error: operation timed out: nothing received for 3 seconds";
    ASSERT_EQ(ended.size(), std::size_t{kStreams});
    for (const auto& [session, after] : ended) {
        // The clock was read before the first spawn, so three seconds is a true lower bound. A
        // stream that began its wait only after another's had run out would end at six seconds at
        // the earliest, which the upper bound excludes.
        EXPECT_GE(after, kIdle) << session;
        EXPECT_LT(after, 2 * kIdle) << session << " ended late";
    }
    for (const auto& e : events()) {
        EXPECT_EQ(e.name, "ai-report-error");
        EXPECT_EQ(std::string(e.payload.at("error").as_string()), "流式接收失败: " + timed_out);
    }
    // get() would block on a rewrite that has not ended, so this check has to come before it.
    ASSERT_TRUE(rewrite_ended);
    EXPECT_LT(*rewrite_ended, 2 * kIdle) << "the rewrite ended late";
    auto reply = rewrite.get();
    ASSERT_FALSE(reply);
    // The same cause gets a different beginning: the one-shot request says AI 请求失败 where a stream
    // says 流式接收失败.
    EXPECT_EQ(reply.error().text(), "AI 请求失败: " + timed_out);
}

// The window hands events to the page one call at a time; a service can send pieces far faster.
// Pieces that come while a chunk still waits to leave go with that chunk.
TEST(TextStreamToABusyPage, PiecesThatComeWhileAChunkWaitsGoWithIt) {
    shell::HeadlessShell::Options options;
    // The test reads what the held page is sent, so it does without the shell's own record of
    // events.
    options.record_events = false;
    testing::Backend b({}, options);
    FakeChatServer server;
    auto page = std::make_shared<testing::HeldPage>();
    // The numbers 1 and 2 come back as the callback of whatever the page was sent; the checks
    // below tell chunk from done by them.
    b.shell().page_events().listen("ai-report-chunk", 1, page);
    b.shell().page_events().listen("ai-report-done", 2, page);
    const std::vector<std::string> pieces = {"# 标题\n\n", "第一", "段", "", "，", "第二段。"};
    std::vector<std::string> stream;
    for (const auto& p : pieces) stream.push_back(FakeChatServer::chunk(p));
    stream.push_back(FakeChatServer::finish_chunk());
    stream.push_back("[DONE]");
    // Twice: the page busy for the whole stream, then taking each chunk as it comes.
    for (bool busy : {true, false}) {
        server.script({FakeChatServer::events(stream)});
        std::vector<testing::HeldPage::Sent> sent;
        auto t = stream_task(b.app(), server, "s-1", "sk-secret");
        if (busy) {
            // Nothing is released until the stream has ended, so the first chunk waits throughout
            // and the later pieces have to join it.
            testing::run_awaitable(b.runtime(), stream_text(std::move(t)));
            sent = page->release();
        } else {
            auto running = boost::asio::co_spawn(b.runtime().io(), stream_text(std::move(t)),
                                                 boost::asio::use_future);
            // Takes what the page holds about once a millisecond while the stream runs, so chunks
            // can leave between pieces.
            while (running.wait_for(1ms) != std::future_status::ready)
                for (auto& s : page->release()) sent.push_back(std::move(s));
            // get() passes on an exception from the stream. The release after it collects what was
            // sent since the last round, the done event included if it came that late.
            running.get();
            for (auto& s : page->release()) sent.push_back(std::move(s));
        }
        std::string text;
        std::size_t chunks = 0;
        for (const auto& s : sent) {
            auto event = boost::json::parse(s.json).as_object();
            auto content = std::string(event.at("payload").at("content").as_string());
            if (s.callback == 1) {
                ++chunks;
                text += content;
            } else {
                // Addresses are compared because the done event has to be the very last entry, not
                // merely later than some chunk.
                EXPECT_EQ(&s, &sent.back()) << "the end came before a chunk";
                EXPECT_EQ(content, text);
            }
        }
        EXPECT_EQ(text, "# 标题\n\n第一段，第二段。");
        // For the busy page the six pieces make exactly one chunk. Otherwise the number depends on
        // timing, and only the joined text is fixed.
        if (busy)
            EXPECT_EQ(chunks, 1u);
        else
            EXPECT_GE(chunks, 1u);
        EXPECT_EQ(sent.back().callback, 2u);
    }
}

}  // namespace
}  // namespace kelmora::ai
