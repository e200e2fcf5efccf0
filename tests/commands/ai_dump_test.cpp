// Dump parsing through the commands: the one-shot answer and the streamed items.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "ai/client.hpp"
#include "ai/dump.hpp"
#include "ai/prompts.hpp"
#include "ai/service.hpp"
#include "support/ai_backend.hpp"
#include "support/calls.hpp"

namespace kelmora {
namespace {

using testing::FakeChatServer;

// The context shared by the one-shot and the streamed calls. The person is given in array form,
// [7, name], and the project as an object with a null description, so both ways of decoding are
// used.
constexpr std::string_view kContext =
    R"({"text":"周五前交报告，明天联系张三","projects":[{"id":1,"name":"收件箱","description":null}],)"
    R"("persons":[[7,"张三"]],"today":"2026-12-15"})";

// The JSON of an item that has only a title, its other seven fields written as null in the
// writer's order. The title is inserted without escaping, so it must not hold quotes or
// backslashes.
std::string item(std::string_view title) {
    return R"({"title":")" + std::string(title) +
           R"(","projectId":null,"status":null,"energy":null,"dueDate":null,)"
           R"("plannedDate":null,"waitingForPersonId":null,"notes":null})";
}

// The fake service, the backend, the settings helper and the recorded events come from AiBackend;
// this class adds the two ways of asking for a dump and a short notation for the events.
class AiDumpTest : public ::testing::Test, public testing::AiBackend {
  protected:
    testing::Reply parse() {
        return b.call("ai_parse_dump", "{\"context\":" + std::string(kContext) + "}");
    }
    // Streams `pieces` as the answer and gives the dump events of the session.
    std::vector<testing::AiEvent> stream(const std::vector<std::string>& pieces,
                                         bool complete = true) {
        std::vector<std::string> chunks;
        for (const auto& p : pieces) chunks.push_back(FakeChatServer::chunk(p));
        // Without these two closing chunks the stream simply stops, which stands for a connection
        // that ends too early.
        if (complete) {
            chunks.push_back(FakeChatServer::finish_chunk());
            chunks.push_back("[DONE]");
        }
        server.script({FakeChatServer::events(chunks)});
        // Counted before the call, because events may arrive as soon as it is made. The count lets
        // a test run several streams and look only at the events of the latest.
        auto before = events("dump-parse-").size();
        auto r = b.call("ai_parse_dump_stream",
                        "{\"context\":" + std::string(kContext) + ",\"sessionId\":\"s9\"}");
        // The command itself answers null even when the session goes on to fail; items, the total
        // and errors arrive as events only.
        EXPECT_EQ(r.json, "null") << r;
        return events_until("dump-parse-", "dump-parse-done", "dump-parse-error", before);
    }
    // "item <index> <title>", "done <total>" or "error <text>".
    static std::vector<std::string> summary(const std::vector<testing::AiEvent>& events) {
        // Turns the events into short lines that can be compared as a list, checking on the way
        // that each one carries the session id given in the call.
        std::vector<std::string> out;
        for (const auto& e : events) {
            EXPECT_EQ(e.payload.at("sessionId"), "s9");
            if (e.name == "dump-parse-item")
                out.push_back("item " +
                              std::to_string(e.payload.at("index").to_number<std::uint64_t>()) +
                              " " + std::string(e.payload.at("item").at("title").as_string()));
            else if (e.name == "dump-parse-done")
                out.push_back("done " +
                              std::to_string(e.payload.at("total").to_number<std::uint64_t>()));
            else
                out.push_back("error " + std::string(e.payload.at("error").as_string()));
        }
        return out;
    }
    // Captures for the whole test, so lines from several calls add up. Tests that repeat calls
    // have to allow for the earlier lines.
    testing::LogCapture logs;
};

TEST_F(AiDumpTest, ParsesAFencedAnswerIntoItems) {
    // The answer comes wrapped in a code fence, which has to be removed before reading. The person
    // id is the text "7" and must come out as the number 7.
    server.script({FakeChatServer::completion(
        "```json\n[{\"title\":\"交报告\",\"dueDate\":\"2026-12-18\",\"waitingForPersonId\":\"7\"},"
        "{\"title\":\"联系张三\"}]\n```")});
    auto r = parse();
    EXPECT_EQ(
        r.json,
        R"([{"title":"交报告","projectId":null,"status":null,"energy":null,"dueDate":"2026-12-18",)"
        R"("plannedDate":null,"waitingForPersonId":7,"notes":null},)" +
            item("联系张三") + "]")
        << r;
    auto body = server.requests().at(0).body;
    // Rebuilds the decoded context by hand, so that the body sent can be compared in full with one
    // made by the client's own functions. The null description corresponds to a field left unset.
    std::vector<ai::DumpProjectInfo> projects(1);
    projects[0].id = 1;
    projects[0].name = "收件箱";
    std::vector<ai::DumpPersonInfo> persons(1);
    persons[0].id = 7;
    persons[0].name = "张三";
    EXPECT_EQ(body,
              ai::request_body(
                  ai::chat_request("gpt-test", std::string(ai::DUMP_PARSE_SYSTEM_PROMPT),
                                   ai::build_dump_parse_prompt("周五前交报告，明天联系张三",
                                                               projects, persons, "2026-12-15"),
                                   2000, 0.3f),
                  false));
}

TEST_F(AiDumpTest, AnswersWhyAnAnswerDoesNotRead) {
    // `content_json` is the JSON literal placed in the service's reply, with its quotes. That is
    // how a null content can be told from an empty text, and the two give different errors.
    struct Case {
        std::string content_json;
        std::string error;
    };
    // Columns count from the start of the answer. In the second case the bracket and the first
    // element take 14 characters, the comma is the 15th, and the second element closes at 28,
    // where its missing title is noticed.
    const Case cases[] = {
        {R"("")", "AI 返回的内容无法解析为 JSON: EOF while parsing a value at line 1 column 0"},
        {R"("[{\"title\":\"a\"},{\"notes\":\"b\"}]")",
         "AI 返回的内容无法解析为 JSON: missing field `title` at line 1 column 28"},
        {R"("[{\"title\":\"a\"},{\"ti")",
         "AI 返回的内容无法解析为 JSON: EOF while parsing a string at line 1 column 19"},
        {R"("好的，以下是结果：[]")",
         "AI 返回的内容无法解析为 JSON: expected value at line 1 column 1"},
        {"null", "AI 未返回有效内容"},
    };
    for (const auto& c : cases) {
        server.script({FakeChatServer::completion_json(c.content_json)});
        auto r = parse();
        EXPECT_EQ(r.error(), c.error) << c.content_json;
    }
    auto messages = logs.messages(ai::kAiLogTarget);
    // Five failures leave four lines. The null content has its own error, as there is no answer
    // text to read or to quote.
    ASSERT_EQ(messages.size(), 4u);
    // The log line quotes the raw answer; the error given to the page does not.
    EXPECT_EQ(messages[1],
              "[AI] 解析 JSON 失败: missing field `title` at line 1 column 28, 原始内容: "
              "[{\"title\":\"a\"},{\"notes\":\"b\"}]");
    // An empty list is a valid answer and gives no items, unlike the empty text above.
    server.script({FakeChatServer::completion("[]")});
    EXPECT_EQ(parse().json, "[]");
}

TEST_F(AiDumpTest, RefusesBeforeAnyRequestWithoutSettingsOrContext) {
    // An empty address is enough to count as not configured, even with a key and a model name
    // present.
    configure("", "k", "m");
    // The last three cases report a faulty context although the settings are missing too, so
    // arguments are decoded before the settings are looked at.
    const testing::ErrorCase cases[] = {
        {"ai_parse_dump",
         testing::Args(R"({"context":{"text":"t","projects":[],"persons":[],"today":"d"}})"),
         "请先在设置中配置 AI"},
        {"ai_parse_dump_stream",
         testing::Args(
             R"({"context":{"text":"t","projects":[],"persons":[],"today":"d"},"sessionId":"s"})"),
         "请先在设置中配置 AI"},
        {"ai_parse_dump",
         testing::Args(R"({"context":{"text":"t","projects":null,"persons":[],"today":"d"}})"),
         "invalid args `context` for command `ai_parse_dump`: invalid type: null, expected a "
         "sequence"},
        {"ai_parse_dump_stream",
         testing::Args(R"({"context":{"text":"t","projects":[],"persons":[]},"sessionId":"s"})"),
         "invalid args `context` for command `ai_parse_dump_stream`: missing field `today`"},
        {"ai_parse_dump_stream",
         testing::Args(
             R"({"context":{"text":"t","projects":[{"id":1.5,"name":"p"}],"persons":[],"today":"d"},"sessionId":"s"})"),
         "invalid args `context` for command `ai_parse_dump_stream`: invalid type: floating point "
         "`1.5`, expected i64"},
    };
    testing::expect_errors(b, cases);
    // A refusal must come before anything is sent to the service, and the streamed command must
    // not have started a session that would emit events.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(events("dump-parse-").empty());
}

TEST_F(AiDumpTest, StreamsEachItemOnceTheNextHasBegun) {
    // The cuts fall inside a key, inside titles and between tokens, so no piece can be read on its
    // own. The third element uses the array form, a title and seven nulls.
    auto got = stream({"[{\"ti", "tle\":\"交报", "告\"},", " {", "\"title\"", ":\"联", "系\"}, ",
                       "[\"写", "周报\",null,null,null,null,null,null,null]", "]"});
    // An item is held back while it is the last one read, since more of it may still come. The
    // first two go out during the stream and the third only after the end, which is why the log
    // speaks of two sent and one pending.
    EXPECT_EQ(summary(got), (std::vector<std::string>{"item 0 交报告", "item 1 联系",
                                                      "item 2 写周报", "done 3"}));
    // An item is sent as it read at that moment: "联系" before its last piece came.
    EXPECT_EQ(got[0].json, R"({"sessionId":"s9","item":)" + item("交报告") + R"(,"index":0})");
    auto messages = logs.messages(ai::kAiLogTarget);
    // Only the first four lines and the last are compared, and the buffer length is left open. At
    // least six must exist, so the indexes below are valid.
    ASSERT_GE(messages.size(), 6u);
    EXPECT_EQ(messages[0], "[AI] 倾倒解析流式开始, sessionId=s9, text=周五前交报告，明天联系张三");
    EXPECT_EQ(messages[1], "[AI] 倾倒解析流式请求已构建, 准备发送到 API");
    EXPECT_EQ(messages[2], "[AI] 倾倒解析流式连接已建立");
    EXPECT_TRUE(messages[3].starts_with("[AI] 倾倒解析流式接收完毕, buffer长度=")) << messages[3];
    EXPECT_TRUE(messages[3].ends_with(", 已发送2条")) << messages[3];
    EXPECT_EQ(messages.back(), "[AI] 倾倒解析最终解析成功, 共3条, 待发送1条");
}

TEST_F(AiDumpTest, StreamEndings) {
    // `pieces` are the parts of the answer as they arrive, `complete` tells whether the stream is
    // closed properly, and `events` is the expected result in the notation of summary().
    struct Case {
        std::vector<std::string> pieces;
        bool complete;
        std::vector<std::string> events;
    };
    // In the stream that breaks off, a and b are sent but c is lost: it was the last item read and
    // waits for an ending that never comes. The fence is recognised in lower case only, so the
    // answer opened with "JSON" fails at column 1. With two good elements first, the missing title
    // is noticed at 14 + 1 + 13 + 1 + 13 = 42.
    const Case cases[] = {
        {{"[", "]"}, true, {"done 0"}},
        {{"[{\"title\":\"a\"}", "]"}, true, {"item 0 a", "done 1"}},
        {{"```json\n[{\"title\":\"a\"},", "{\"title\":\"b\"}]\n```"},
         true,
         {"item 0 a", "item 1 b", "done 2"}},
        {{"```JSON\n[{\"title\":\"a\"},", "{\"title\":\"b\"}]\n```"},
         true,
         {"error AI 返回的内容无法解析为 JSON: expected value at line 1 column 1"}},
        {{"好的：", "[{\"title\":\"a\"}]"},
         true,
         {"error AI 返回的内容无法解析为 JSON: expected value at line 1 column 1"}},
        {{},
         true,
         {"error AI 返回的内容无法解析为 JSON: EOF while parsing a value at line 1 column 0"}},
        {{"[{\"title\":\"a\"},{\"title\":\"b\"},{\"title\":\"c\"}"},
         false,
         {"item 0 a", "item 1 b", "error 流式接收失败: the stream ended before its end marker"}},
        // An element without a title: no reading succeeds from then on, so the item before it
        // (still the last one read) is never sent, while one sent earlier stays sent.
        {{"[{\"title\":\"a\"},", "{\"notes\":\"x\"},", "{\"title\":\"c\"}]"},
         true,
         {"error AI 返回的内容无法解析为 JSON: missing field `title` at line 1 column 28"}},
        {{"[{\"title\":\"a\"},{\"title\":\"b\"},", "{\"notes\":\"x\"},", "{\"title\":\"c\"}]"},
         true,
         {"item 0 a",
          "error AI 返回的内容无法解析为 JSON: missing field `title` at line 1 column 42"}},
        // The answer cut short at the end still reads, repaired.
        {{"[{\"title\":\"a\"},{\"title\":\"b"}, true, {"item 0 a", "item 1 b", "done 2"}},
    };
    for (const auto& c : cases) {
        // The cases share one server and one session id; stream() keeps them apart by skipping the
        // events of earlier rounds.
        auto got = stream(c.pieces, c.complete);
        EXPECT_EQ(summary(got), c.events) << (c.pieces.empty() ? "" : c.pieces[0]);
    }
}

TEST_F(AiDumpTest, AFinalReadingThatFailsKeepsTheItemsAlreadySent) {
    // Four items can be read during the stream, so three are sent and d is held back. The x after
    // the closing bracket then spoils the final reading, and d is never sent. The four elements,
    // three commas and two brackets take 57 characters, which puts the x at column 58.
    auto got =
        stream({"[{\"title\":\"a\"},{\"title\":\"b\"},{\"title\":\"c\"},{\"title\":\"d\"}", "]x"});
    EXPECT_EQ(summary(got), (std::vector<std::string>{
                                "item 0 a", "item 1 b", "item 2 c",
                                "error AI 返回的内容无法解析为 JSON: trailing characters at line 1 "
                                "column 58"}));
}

TEST_F(AiDumpTest, ARefusedOrBrokenStreamEndsWithItsLoggedError) {
    struct Case {
        std::string key;
        FakeChatServer::Reply reply;
        std::string log;    // the error line of the task
        std::string error;  // the start of the error event's text
    };
    // The first key contains a line break, which a request header cannot carry, so the failure
    // comes while the request is being made. The second request does reach the service and is
    // refused there.
    const Case cases[] = {
        {"sk-SECRET\nX: 1", FakeChatServer::completion("unused"),
         "[AI] 创建倾倒解析流式请求失败: ", "AI 请求失败: "},
        {"sk-test", FakeChatServer::error("401 Unauthorized", "invalid_request_error", "bad key"),
         "[AI] 倾倒解析流式接收出错: invalid_request_error: bad key",
         "流式接收失败: invalid_request_error: bad key"},
    };
    for (const auto& c : cases) {
        configure(server.base_url(), c.key, "gpt-test");
        server.script({c.reply});
        // Log lines and events of the first round are still present in the second, so both are
        // counted before the call.
        auto logged = logs.messages(ai::kAiLogTarget).size();
        auto before = events("dump-parse-").size();
        auto r = b.call("ai_parse_dump_stream",
                        "{\"context\":" + std::string(kContext) + ",\"sessionId\":\"s9\"}");
        EXPECT_EQ(r.json, "null") << r;
        auto got = events_until("dump-parse-", "dump-parse-done", "dump-parse-error", before);
        // A failed session gives one event and no more: no items, and no "done" beside the error.
        ASSERT_EQ(got.size(), 1u) << c.key;
        EXPECT_EQ(got[0].name, "dump-parse-error");
        std::string error(got[0].payload.at("error").as_string());
        // Only the start is compared, as the rest may be a library's own wording. The check below
        // still covers the full text for traces of the key.
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        EXPECT_EQ(error.find("SECRET"), std::string::npos);
        auto messages = logs.messages(ai::kAiLogTarget);
        // Drops the lines of earlier rounds, so that the search cannot find an old one.
        messages.erase(messages.begin(), messages.begin() + static_cast<long>(logged));
        // The error line is searched for and not expected first, because the session logs its
        // start before it.
        auto line = std::find_if(messages.begin(), messages.end(),
                                 [&](const auto& m) { return m.starts_with(c.log); });
        ASSERT_NE(line, messages.end()) << c.log;
        for (const auto& m : messages) EXPECT_EQ(m.find("SECRET"), std::string::npos) << m;
        // Nothing is read after a failure, so the final-reading lines never come.
        EXPECT_EQ(line + 1, messages.end());
    }
}

// A service that repeats the key it was given, in an error or in its answer: the key reaches no
// error text of the page and no log line.
TEST_F(AiDumpTest, AKeyTheServiceEchoesIsMaskedInEveryErrorAndLogLine) {
    const std::string key = "sk-live-0123456789abcdef";
    configure(server.base_url(), key, "gpt-test");
    const std::string echo = "Incorrect API key provided: " + key + ".";
    // Filled in a fixed order that the indexes below rely on: one-shot refused, one-shot
    // unreadable, stream refused, stream unreadable.
    std::vector<std::string> errors;

    server.script({FakeChatServer::error("401 Unauthorized", "invalid_request_error", echo)});
    errors.push_back(parse().error());
    // The key stands without quotes where a JSON value is due, so the answer cannot be read. Its
    // raw text goes into the log, which is a second way for the key to get there.
    server.script({FakeChatServer::completion("[{\"title\": " + key + "}]")});
    errors.push_back(parse().error());
    // The same two situations again over the stream, where the key travels through an event and
    // other log lines.
    for (auto reply : {FakeChatServer::error("401 Unauthorized", "invalid_request_error", echo),
                       FakeChatServer::events({FakeChatServer::chunk("[{\"title\": " + key),
                                               FakeChatServer::finish_chunk(), "[DONE]"})}) {
        server.script({reply});
        auto before = events("dump-parse-").size();
        b.call("ai_parse_dump_stream",
               "{\"context\":" + std::string(kContext) + ",\"sessionId\":\"s9\"}");
        auto got = events_until("dump-parse-", "dump-parse-done", "dump-parse-error", before);
        // Both checks end the test at once, since the last event is read below and must have an
        // error field.
        ASSERT_FALSE(got.empty());
        ASSERT_EQ(got.back().name, "dump-parse-error");
        errors.emplace_back(got.back().payload.at("error").as_string());
    }
    // The two refusals are compared in full, to show that only the key is replaced and the rest of
    // the message stays readable. For the unreadable answers it is enough that the key is absent.
    EXPECT_EQ(errors[0], "AI 请求失败: invalid_request_error: Incorrect API key provided: ***.");
    EXPECT_EQ(errors[2], "流式接收失败: invalid_request_error: Incorrect API key provided: ***.");
    for (const auto& e : errors) EXPECT_EQ(e.find(key), std::string::npos) << e;
    auto messages = logs.messages(ai::kAiLogTarget);
    auto masked = std::count_if(messages.begin(), messages.end(),
                                [](const auto& m) { return m.find("***") != std::string::npos; });
    EXPECT_GE(masked, 4) << "the two errors and the two answers that did not read";
    for (const auto& m : messages) EXPECT_EQ(m.find(key), std::string::npos) << m;
}

TEST_F(AiDumpTest, AStreamStopsReadingOnceItsAnswerCanNoLongerBeAList) {
    // After the first piece the answer can be no list; the service would write on for 10 s.
    auto record = std::make_shared<FakeChatServer::EndlessRecord>();
    server.script({FakeChatServer::endless(
        FakeChatServer::stream_head() + "data: " + FakeChatServer::chunk("好的：") + "\n\n",
        "data: " + FakeChatServer::chunk("[{\"title\":\"a\"},") + "\n\n",
        std::chrono::milliseconds(10), std::size_t{64} << 20, std::chrono::seconds(10), record)});
    auto started = std::chrono::steady_clock::now();
    auto r = b.call("ai_parse_dump_stream",
                    "{\"context\":" + std::string(kContext) + ",\"sessionId\":\"s9\"}");
    EXPECT_EQ(r.json, "null") << r;
    auto got = events_until("dump-parse-", "dump-parse-done", "dump-parse-error");
    // The elements that keep arriving are well formed, but none may be sent: the text before the
    // bracket has already ruled out a list.
    EXPECT_EQ(summary(got), std::vector<std::string>{
                                "error AI 返回的内容无法解析为 JSON: expected value at line 1 "
                                "column 1"});
    // Five seconds is half the time the service would go on writing, so an error within it cannot
    // have waited for the end of the stream.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The error event may arrive before the service notices the closed connection, so the flag is
    // polled, with a limit that keeps a failure from hanging the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!record->client_left && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(record->client_left) << "the connection stayed open";
}

TEST_F(AiDumpTest, CutsTheStartLogLineAtACharacterBoundary) {
    // 49 ASCII bytes, then a three-byte character across byte 50.
    std::string text = std::string(49, 'a') + "中文";
    server.script({FakeChatServer::events(FakeChatServer::answer_chunks({"[]"}))});
    // Built as a value and not as text, so the long string needs no escaping by hand.
    boost::json::value args = {{"context",
                                {{"text", text},
                                 {"projects", boost::json::array()},
                                 {"persons", boost::json::array()},
                                 {"today", "d"}}},
                               {"sessionId", "s9"}};
    EXPECT_TRUE(b.call_value("ai_parse_dump_stream", args).ok);
    // Waits for the end of the session, so that it is not still running when the test's server and
    // log capture go away. The events themselves do not matter here.
    events_until("dump-parse-", "dump-parse-done", "dump-parse-error");
    // A cut at 50 bytes would keep the first byte of the three-byte character and leave broken
    // UTF-8 in the log, so the text ends after the 49 letters. The text in kContext has 13
    // characters of three bytes, 39 in all, and is logged whole.
    EXPECT_EQ(logs.messages(ai::kAiLogTarget).at(0),
              "[AI] 倾倒解析流式开始, sessionId=s9, text=" + std::string(49, 'a'));
}

}  // namespace
}  // namespace kelmora
