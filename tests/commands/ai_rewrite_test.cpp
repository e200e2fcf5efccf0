// Rewriting titles, notes and progress notes, and the connection test, against a fake service.
#include <gtest/gtest.h>

#include "ai/client.hpp"
#include "ai/prompts.hpp"
#include "ai/service.hpp"
#include "support/ai_backend.hpp"
#include "support/calls.hpp"

namespace kelmora {
namespace {

using testing::FakeChatServer;

// The leading :: on ::testing::Test is needed because plain testing inside kelmora names the
// project's own helper namespace. GoogleTest builds a new fixture for each test, so the recorded
// requests and captured log lines start afresh. The capture is a member and the backend a base
// class, so the capture is set up after the backend and torn down before it.
class AiRewriteTest : public ::testing::Test, public testing::AiBackend {
  protected:
    testing::Reply call(std::string_view name, std::string_view args) { return b.call(name, args); }
    testing::LogCapture logs;
};

// Pins the prompts by byte length, line structure and one long sentence, so a small edit to a
// prompt shows up here. The sizes count UTF-8 bytes, in which each Chinese character of these
// texts takes three, so a new size has to be measured in bytes.
TEST(RewritePrompts, CopyTheSystemPromptsExactly) {
    struct Case {
        std::string_view prompt;
        std::size_t bytes;
        std::string_view last_line_start;
    };
    const Case cases[] = {
        {ai::TITLE_SYSTEM_PROMPT, 613, "【重要】你的回复必须只包含优化后的标题文本本身，不要包含任何前缀（如\"优化后的标题：\"）"},
        {ai::NOTES_SYSTEM_PROMPT, 608, "【重要】你的回复必须只包含优化后的备注文本本身，不要包含任何前缀（如\"优化后的备注：\"）"},
        {ai::PROGRESS_SYSTEM_PROMPT, 497, "【重要】你的回复必须只包含优化后的进度记录文本本身"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.prompt.size(), c.bytes);
        // Nine line breaks with none at the end make exactly ten lines.
        EXPECT_EQ(std::count(c.prompt.begin(), c.prompt.end(), '\n'), 9);
        EXPECT_FALSE(c.prompt.ends_with("\n"));
        EXPECT_NE(c.prompt.find("\n\n规则：\n"), std::string_view::npos);
        // The search accepts the sentence anywhere in the prompt; its place on the last line is
        // not checked.
        EXPECT_NE(c.prompt.find(c.last_line_start), std::string_view::npos);
    }
}

// Optional parts that are absent and those that are empty must give the same message, so callers
// need not turn one into the other.
TEST(RewritePrompts, BuildTheUserMessages) {
    using std::nullopt;
    EXPECT_EQ(ai::build_title_prompt("写周报", std::string(""), nullopt),
              "任务标题：写周报\n\n请优化这个任务标题。");
    // The blanks around the title stay: building the message does not trim.
    EXPECT_EQ(ai::build_title_prompt(" t ", std::string("n"), std::string("p")),
              "任务标题： t \n备注：n\n所属项目：p\n\n请优化这个任务标题。");
    EXPECT_EQ(ai::build_title_prompt("t", nullopt, std::string("")),
              "任务标题：t\n\n请优化这个任务标题。");
    // Notes differ from the title message: the notes line is kept with a placeholder when there
    // are none, while the project line still disappears.
    EXPECT_EQ(ai::build_notes_prompt("t", nullopt, nullopt),
              "任务标题：t\n当前备注：（空）\n\n请优化这个任务的备注。");
    EXPECT_EQ(ai::build_notes_prompt("t", std::string(""), std::string("p")),
              "任务标题：t\n当前备注：（空）\n所属项目：p\n\n请优化这个任务的备注。");
    EXPECT_EQ(ai::build_notes_prompt("t", std::string("a\nb"), nullopt),
              "任务标题：t\n当前备注：a\nb\n\n请优化这个任务的备注。");
    // An empty history drops its heading too, but the heading for the content stays even when the
    // content is empty, which is where the three line breaks in a row come from.
    EXPECT_EQ(ai::build_progress_prompt("", "", nullopt, nullopt, {}),
              "所属任务：\n\n需要优化的进度记录：\n\n\n请润色这条进度记录。");
    // History entries are numbered from 1 by position, so the blank second entry keeps its "2. "
    // and the third stays 3.
    EXPECT_EQ(ai::build_progress_prompt("今天完成", "任务", std::string("备"), std::string("项"),
                                        {"一", "", "三"}),
              "所属任务：任务\n任务备注：备\n所属项目：项\n\n历史进度记录：\n1. 一\n2. \n3. 三\n\n"
              "需要优化的进度记录：\n今天完成\n\n请润色这条进度记录。");
}

// The order of steps is trim, label, quotes, trim. For the third case the ideographic space and
// line breaks go first, then the label up to its colon, then the curly quotes, leaving 修复登录.
TEST(CleanAiReply, RemovesOneLabelThenOnePairOfQuotes) {
    struct Case {
        std::string reply;
        std::string cleaned;
    };
    // A label counts only at the start and directly followed by a full-width or ASCII colon. Since
    // it is looked for before the quotes go, a label inside quotes survives. Quotes go only as a
    // matching straight or curly double pair, and just once; a lone quote is not a pair and stays.
    const Case cases[] = {
        {"优化后的任务标题：  修复登录", "修复登录"},
        {"优化后的任务标题:修复登录", "修复登录"},
        {"\u3000\n优化后的标题：“修复登录”\n", "修复登录"},
        {"优化备注:\"a\"", "a"},
        {"优化后 ：修复", "优化后 ：修复"},
        {"优化后的标题修复", "优化后的标题修复"},
        {"前言 优化后：x", "前言 优化后：x"},
        {"“优化后：修复”", "优化后：修复"},
        {"\"\"修复\"\"", "\"修复\""},
        {"\"修复”", "\"修复”"},
        {"‘修复’", "‘修复’"},
        {"「修复」", "「修复」"},
        {" \t\n\u3000", ""},
        {"\"\"", ""},
        {"“”", ""},
        {"优化后：", ""},
        {"优化后：优化后：x", "优化后：x"},
        {"\" \u3000修复\n \"", "修复"},
        {"\"", "\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ai::clean_ai_reply(c.reply), c.cleaned) << c.reply;
}

TEST_F(AiRewriteTest, SendsEachCommandsRequestAndAnswersTheCleanedReply) {
    struct Case {
        std::string command;
        std::string args;
        std::string_view system;
        std::string user;
        std::uint32_t max_tokens;
        float temperature;
    };
    // The contexts cover three input forms: an object with an empty and a null field, an array
    // read by position as title, notes and project, and an object with an unknown key that is
    // ignored.
    const Case cases[] = {
        {"ai_optimize_title", R"({"context":{"title":"登录","notes":"","projectName":null}})",
         ai::TITLE_SYSTEM_PROMPT, "任务标题：登录\n\n请优化这个任务标题。", 100, 0.3f},
        {"ai_optimize_notes", R"({"context":["登录",null,"网站"]})", ai::NOTES_SYSTEM_PROMPT,
         "任务标题：登录\n当前备注：（空）\n所属项目：网站\n\n请优化这个任务的备注。", 500, 0.5f},
        {"ai_optimize_progress",
         R"({"context":{"content":"c","actionTitle":"","history":["h"],"other":1}})",
         ai::PROGRESS_SYSTEM_PROMPT,
         "所属任务：\n\n历史进度记录：\n1. h\n\n需要优化的进度记录：\nc\n\n请润色这条进度记录。", 500, 0.3f},
    };
    // This single scripted reply has to serve all three calls of the loop.
    server.script({FakeChatServer::completion("优化后的标题：“修复登录问题”")});
    for (const auto& c : cases) {
        // Requests pile up over the loop, so the count is taken before each call to prove that it
        // sent exactly one.
        auto before = server.requests().size();
        auto r = call(c.command, c.args);
        EXPECT_EQ(r.json, "\"修复登录问题\"") << c.command << " " << r;
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().target, "/v1/chat/completions");
        EXPECT_EQ(seen.back().header("Authorization"), "Bearer sk-test");
        // The expected body comes from the same builder the client library offers, so this checks
        // the values each command passes on, not the JSON layout itself.
        EXPECT_EQ(seen.back().body,
                  ai::request_body(ai::chat_request("gpt-test", std::string(c.system), c.user,
                                                    c.max_tokens, c.temperature),
                                   false))
            << c.command;
    }
    // Literal text for the last request: 0.3f widened to double is about 0.3000000119, and it must
    // still be written as 0.3.
    EXPECT_NE(server.requests().back().body.find(R"("max_tokens":500,"temperature":0.3})"),
              std::string::npos);
}

TEST_F(AiRewriteTest, AnswersEachFailureWithItsText) {
    const std::string title = R"({"context":{"title":"t"}})";
    struct Case {
        FakeChatServer::Reply reply;
        std::string error;  // empty: success with the empty text
        std::string log;
    };
    // Errors reported by the service are prefixed and logged. An empty choice list or a null first
    // content gives a fixed text without a log line, and the second choice is not used instead. A
    // reply holding nothing but a label is a success with empty text.
    const Case cases[] = {
        {FakeChatServer::error("401 Unauthorized", "invalid_request_error", "bad key"),
         "AI 请求失败: invalid_request_error: bad key",
         "[AI] 标题优化请求失败: invalid_request_error: bad key"},
        {FakeChatServer::error("429 Too Many Requests", "insufficient_quota", "no money"),
         "AI 请求失败: insufficient_quota: no money", "[AI] 标题优化请求失败: insufficient_quota: no money"},
        {FakeChatServer::status("200 OK", R"({"choices":[]})"), "AI 未返回有效内容", ""},
        {FakeChatServer::status("200 OK",
                                R"({"choices":[{"message":{"content":null}},{"message":{"content":"x"}}]})"),
         "AI 未返回有效内容", ""},
        {FakeChatServer::completion(" 优化后的标题： "), "", ""},
    };
    for (const auto& c : cases) {
        server.script({c.reply});
        auto lines_before = logs.messages(ai::kAiLogTarget).size();
        auto r = call("ai_optimize_title", title);
        if (c.error.empty()) {
            EXPECT_EQ(r.json, "\"\"") << r;
        } else {
            EXPECT_EQ(r.error(), c.error);
        }
        auto lines = logs.lines();
        std::vector<std::string> added;
        // The level goes in front of the text, so the same message logged as information would
        // fail the comparison.
        for (const auto& l : lines)
            if (l.target == ai::kAiLogTarget)
                added.push_back((l.error ? "E " : "I ") + l.message);
        // Drops the lines of earlier cases. This needs lines_before to have been counted over the
        // same target as the loop above, or the cut falls in the wrong place.
        added.erase(added.begin(), added.begin() + static_cast<long>(lines_before));
        if (c.log.empty())
            EXPECT_TRUE(added.empty()) << c.error;
        else
            EXPECT_EQ(added, std::vector<std::string>{"E " + c.log});
    }
}

TEST_F(AiRewriteTest, RefusesWithoutCompleteSettingsOrUsableArgumentsBeforeSending) {
    configure(server.base_url(), "", "m");
    // The last three cases report their argument error although the settings are incomplete as
    // well, so arguments are checked before settings. An empty history passes; a null or absent
    // one does not.
    const testing::ErrorCase cases[] = {
        {"ai_optimize_title", testing::Args(R"({"context":{"title":"t"}})"), "请先在设置中配置 AI"},
        {"ai_optimize_progress",
         testing::Args(R"({"context":{"content":"c","actionTitle":"a","history":[]}})"),
         "请先在设置中配置 AI"},
        {"ai_optimize_progress",
         testing::Args(R"({"context":{"content":"c","actionTitle":"a","history":null}})"),
         "invalid args `context` for command `ai_optimize_progress`: invalid type: null, expected "
         "a sequence"},
        {"ai_optimize_progress", testing::Args(R"({"context":{"content":"c","actionTitle":"a"}})"),
         "invalid args `context` for command `ai_optimize_progress`: missing field `history`"},
        {"ai_optimize_notes", testing::Args(R"({"context":{"notes":"n"}})"),
         "invalid args `context` for command `ai_optimize_notes`: missing field `title`"},
    };
    testing::expect_errors(b, cases);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AiRewriteTest, AnUnreachableServiceIsAnHttpError) {
    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails
    // without leaving the machine.
    configure("http://127.0.0.1:1", "k", "m");
    auto r = call("ai_optimize_title", R"({"context":{"title":"t"}})");
    // Just the prefix is compared, as the rest of the text comes from the transport.
    EXPECT_TRUE(r.error().starts_with("AI 请求失败: http error: ")) << r;
}

// Failures here are ordinary answers with success set to false, not command errors, so the page
// reads one record shape in both cases.
TEST_F(AiRewriteTest, TestsTheConnectionWithItsOwnSmallRequest) {
    server.script({FakeChatServer::completion("OK", "gpt-test-2024-07-18")});
    EXPECT_EQ(b.call("test_ai_connection").json,
              R"({"success":true,"message":"连接成功","modelInfo":"gpt-test-2024-07-18"})");
    EXPECT_EQ(server.requests().at(0).body,
              R"({"messages":[{"role":"system","content":"You are a helpful assistant."},)"
              R"({"role":"user","content":"Say 'OK' in one word."}],"model":"gpt-test","max_tokens":10})");

    // Having no choices still counts as connected, unlike in the rewriting commands; modelInfo is
    // left out because the reply names no model.
    server.script({FakeChatServer::status("200 OK", R"({"choices":[]})")});
    EXPECT_EQ(b.call("test_ai_connection").json, R"({"success":true,"message":"连接成功"})");

    server.script({FakeChatServer::error("401 Unauthorized", "invalid_request_error", "bad")});
    EXPECT_EQ(b.call("test_ai_connection").json,
              R"({"success":false,"message":"连接失败: invalid_request_error: bad"})");
    // Even the refused request above leaves no log line, whereas a rewriting command logs the same
    // kind of failure.
    EXPECT_TRUE(logs.messages(ai::kAiLogTarget).empty());

    auto before = server.requests().size();
    configure(server.base_url(), "k", "");
    EXPECT_EQ(b.call("test_ai_connection").json,
              R"({"success":false,"message":"请先完整配置 API URL、API Key 和模型名称"})");
    EXPECT_EQ(server.requests().size(), before);
}

}  // namespace
}  // namespace kelmora
