// The chat-completions client against a fake service on 127.0.0.1.
#include "ai/client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "runtime.hpp"
#include "support/fake_chat_server.hpp"
#include "support/run_awaitable.hpp"

namespace kelmora::ai {
namespace {

using testing::FakeChatServer;
using testing::run_awaitable;
using namespace std::chrono_literals;

// A clock that moves on by exactly the waits asked of it.
class FakeClock : public RetryClock {
  public:
    // The lock lets the coroutine and the test body use the clock from different threads.
    std::chrono::steady_clock::time_point now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // Completes without waiting in real time, so minutes of retries pass at once. The inner block
    // releases the lock before the coroutine ends.
    boost::asio::awaitable<void> sleep(std::chrono::nanoseconds wait) override {
        {
            std::lock_guard lock(mutex_);
            waits_.push_back(wait);
            now_ += wait;
        }
        co_return;
    }
    // Returns a copy, so the caller can go through it without holding the lock.
    std::vector<std::chrono::nanoseconds> waits() const {
        std::lock_guard lock(mutex_);
        return waits_;
    }

  private:
    mutable std::mutex mutex_;
    // Starts at the clock's epoch and moves only through sleep, so the time a request really takes
    // does not count towards a retry deadline.
    std::chrono::steady_clock::time_point now_{};
    std::vector<std::chrono::nanoseconds> waits_;
};

// Gives each test its own fake service and runtime, and runs the client's coroutines to their end
// from plain test code. A test scripts the server first, then calls create and looks at the reply
// and at the requests the server recorded.
class ChatClientTest : public ::testing::Test {
  protected:
    ChatClientTest() : runtime_(std::move(*Runtime::build())) {}
    // The runtime is shut down before any member is destroyed. As runtime_ is declared after
    // server, it also goes first, while the service still exists.
    ~ChatClientTest() override { runtime_->shutdown(); }

    ChatClient client(std::string key = "sk-test", ClientOptions options = {}) {
        return ChatClient(*runtime_, server.base_url(), std::move(key), std::move(options));
    }
    // The lambda captures nothing and takes all it needs as parameters, because a coroutine keeps
    // its parameters but not the closure it was started from. The client is moved in. The request
    // stays a reference, which is valid because this call returns only with the coroutine's
    // result.
    std::expected<ChatReply, std::string> create(ChatClient c, const ChatRequest& request) {
        return run_awaitable(*runtime_,
                             [](ChatClient c, const ChatRequest& r)
                                 -> boost::asio::awaitable<std::expected<ChatReply, std::string>> {
                                 co_return co_await c.create(r);
                             }(std::move(c), request));
    }
    std::expected<ChatReply, std::string> create(const ChatRequest& request) {
        return create(client(), request);
    }

    // One fixed request, so that a test can build the expected body again with request_body and
    // compare it byte for byte.
    static ChatRequest request() { return chat_request("m", "sys", "usr", 100, 0.3f); }

    FakeChatServer server;
    std::unique_ptr<Runtime> runtime_;
};

// The bodies are compared as text, which pins the order of the members and the form of the
// numbers: 0.3f has to appear as 0.3, not as the longer decimal a widening to double would give.
// The stream flag is left out when false, not written as false.
TEST(RequestBody, HasItsMembersInOrderWithTheStreamFlagBeforeTheTemperature) {
    EXPECT_EQ(request_body(chat_request("gpt", "S", "U", 100, 0.3f), false),
              R"({"messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],)"
              R"("model":"gpt","max_tokens":100,"temperature":0.3})");
    EXPECT_EQ(request_body(chat_request("gpt", "S", "U", 2000, 0.5f), true),
              R"({"messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],)"
              R"("model":"gpt","max_tokens":2000,"stream":true,"temperature":0.5})");
    // The model name keeps its spaces, the quote and the line break are escaped, and the Chinese
    // text stays as it is. Without a temperature the member is missing altogether.
    EXPECT_EQ(
        request_body(chat_request(" m ", "a\"b\n", "中文", 10, std::nullopt), false),
        R"({"messages":[{"role":"system","content":"a\"b\n"},{"role":"user","content":"中文"}],)"
        R"("model":" m ","max_tokens":10})");
}

TEST_F(ChatClientTest, PostsTheBodyWithItsHeadersToTheChatPath) {
    server.script({FakeChatServer::completion("hi")});
    auto reply = create(request());
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_TRUE(reply->has_choice);
    EXPECT_EQ(reply->content, "hi");
    // The model comes from the answer, not from the request, which asked for "m".
    EXPECT_EQ(reply->model, "gpt-4o-mini-2024");
    auto seen = server.requests();
    // Must hold before seen[0] is read, so it ends the test on failure.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/v1/chat/completions");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(seen[0].header("OpenAI-Beta"), "assistants=v2");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    // With no Expect header the body is sent without first waiting for an interim answer.
    EXPECT_FALSE(seen[0].has_header("Expect"));
    EXPECT_EQ(seen[0].body, request_body(request(), false));
}

// The base address already ends in /v1. With one more slash the target gets two in a row, which
// shows that the address is joined as it stands and not tidied up.
TEST_F(ChatClientTest, AppendsThePathToTheBaseAddressAsStored) {
    server.script({FakeChatServer::completion("hi")});
    auto reply = create(ChatClient(*runtime_, server.base_url() + "/", "k"), request());
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(server.requests().at(0).target, "/v1//chat/completions");
}

TEST_F(ChatClientTest, ReadsTheFirstChoiceOnly) {
    // Three results must stay apart: no choice at all, a choice without text, and a choice whose
    // text is empty. In the second body the first choice has null content, and "later" from the
    // second choice must not take its place.
    struct Case {
        std::string body;
        bool has_choice;
        std::optional<std::string> content;
    };
    const Case cases[] = {
        {R"({"choices":[],"model":"x"})", false, std::nullopt},
        {R"({"choices":[{"message":{"content":null}},{"message":{"content":"later"}}]})", true,
         std::nullopt},
        {R"({"choices":[{"message":{"role":"assistant"}}]})", true, std::nullopt},
        {R"({"choices":[{"message":{"content":""}}]})", true, ""},
    };
    for (const auto& c : cases) {
        server.script({FakeChatServer::status("200 OK", c.body)});
        auto reply = create(request());
        ASSERT_TRUE(reply) << c.body << ": " << reply.error();
        EXPECT_EQ(reply->has_choice, c.has_choice) << c.body;
        EXPECT_EQ(reply->content, c.content) << c.body;
    }
}

// Covers both ways to fail: an error status, whose body is read as an error object, and a success
// whose body is not a usable completion. Type, param and code appear only when present, so a null
// param leaves no trace.
TEST_F(ChatClientTest, ReportsEachFailureWithItsText) {
    struct Case {
        std::string status;
        std::string body;
        std::string error;
    };
    // The positions count from 1 within the body: in the last case the object takes 14 characters
    // and a space follows, so the stray x is at column 16.
    const Case cases[] = {
        {"401 Unauthorized",
         R"({"error":{"message":"Incorrect API key","type":"invalid_request_error","param":"key","code":"invalid_api_key"}})",
         "invalid_request_error: Incorrect API key (param: key) (code: invalid_api_key)"},
        {"400 Bad Request", R"({"error":{"message":"bad","type":"t","code":"c"}})",
         "t: bad (code: c)"},
        {"400 Bad Request", R"({"error":{"message":"only the message"}})", "only the message"},
        {"429 Too Many Requests",
         R"({"error":{"message":"You exceeded your current quota","type":"insufficient_quota","param":null,"code":"insufficient_quota"}})",
         "insufficient_quota: You exceeded your current quota (code: insufficient_quota)"},
        {"502 Bad Gateway", "<html>proxy</html>",
         "failed to deserialize api response: expected value at line 1 column 1"},
        {"400 Bad Request", R"({"error":{"message":"m","code":5}})",
         "failed to deserialize api response: invalid type: integer `5`, expected a string"},
        {"500 Internal Server Error", R"({"detail":"x"})",
         "failed to deserialize api response: missing field `error`"},
        {"200 OK", "not json",
         "failed to deserialize api response: expected ident at line 1 column 2"},
        {"200 OK", R"({"id":"x"})", "failed to deserialize api response: missing field `choices`"},
        {"200 OK", R"({"choices":[]} x)",
         "failed to deserialize api response: trailing characters at line 1 column 16"},
    };
    for (const auto& c : cases) {
        server.script({FakeChatServer::status(c.status, c.body)});
        // The server's record grows over all the cases, so only the difference counts. It also
        // shows that a 429 for a used-up quota is not retried, unlike the rate limit in the tests
        // below.
        auto before = server.requests().size();
        auto reply = create(request());
        ASSERT_FALSE(reply) << c.body;
        EXPECT_EQ(reply.error(), c.error) << c.body;
        EXPECT_EQ(server.requests().size(), before + 1) << "tried once: " << c.body;
    }
}

// The three addresses fail at different points: the first is no address, the second has a scheme
// that is not HTTP, and the third names a port where no service is expected. Only the prefix is
// compared, as the rest is the HTTP client's own wording.
TEST_F(ChatClientTest, FailsWithTheHttpClientsTextWhenNoExchangeHappens) {
    for (std::string url : {std::string("not an address"), std::string("ftp://127.0.0.1/x"),
                            std::string("http://127.0.0.1:1")}) {
        auto reply = create(ChatClient(*runtime_, url, "k"), request());
        ASSERT_FALSE(reply) << url;
        EXPECT_TRUE(reply.error().starts_with("http error: ")) << reply.error();
    }
}

TEST_F(ChatClientTest, RefusesAKeyThatWouldBreakTheHeaderWithoutSendingIt) {
    // A line break in the key would end the Authorization header and start another one. The last
    // key gives its length of 4 because a plain literal would be cut at the zero byte.
    for (std::string key :
         {std::string("sk-a\r\nX-Injected: 1"), std::string("sk\nb"), std::string("sk\0b", 4)}) {
        auto reply = create(client(key), request());
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().find(key), std::string::npos) << "the key stays out of the text";
        // The error names the kind of problem, so the user can find it without seeing the key.
        EXPECT_NE(reply.error().find("control character"), std::string::npos) << reply.error();
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ChatClientTest, RetriesARateLimitWithGrowingRandomisedWaits) {
    auto limited = FakeChatServer::error("429 Too Many Requests", "rate_limit_exceeded", "slow");
    server.script({limited, limited, limited, FakeChatServer::completion("at last")});
    // Shared with the client through the options, so the test can still read the recorded waits
    // afterwards.
    auto clock = std::make_shared<FakeClock>();
    // A draw d scales the base by 0.5 + d: 0 gives 500 ms * 0.5 = 250 ms, 1 gives 750 ms * 1.5 =
    // 1125 ms, and 0.5 leaves the third base of 1125 ms unchanged.
    std::deque<double> draws = {0.0, 1.0, 0.5};
    ClientOptions options;
    options.clock = clock;
    // Exactly one draw per wait is allowed for: three waits empty the queue, and a fourth draw
    // would read from an empty one. The queue is captured by reference and outlives the call.
    options.random = [&] {
        double d = draws.front();
        draws.pop_front();
        return d;
    };
    auto reply = create(client("k", options), request());
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->content, "at last");
    // Three refusals and the success.
    EXPECT_EQ(server.requests().size(), 4u);
    // Bases 0.5 s, 0.75 s, 1.125 s; each wait between half and one and a half times its base.
    std::vector<std::chrono::nanoseconds> expected = {250ms, 1125ms, 1125ms};
    EXPECT_EQ(clock->waits(), expected);
}

TEST_F(ChatClientTest, GivesUpARateLimitOnceTheNextTryWouldBeginAfterFifteenMinutes) {
    // This single scripted reply answers every try, so the client can only end by giving up.
    server.script({FakeChatServer::error("429 Too Many Requests", "requests", "slow down")});
    auto clock = std::make_shared<FakeClock>();
    ClientOptions options;
    options.clock = clock;
    options.random = [] { return 0.5; };  // every wait is its base
    // With a base that grows by half each time, twelve waits from 0.5 s to about 43.2 s add up to
    // about 128.7 s. Twelve more at the 60 s ceiling make about 848.7 s, and another would pass
    // the 900 s allowed.
    auto reply = create(client("k", options), request());
    ASSERT_FALSE(reply);
    // The caller gets the service's last error, not a text about the retries.
    EXPECT_EQ(reply.error(), "requests: slow down");
    auto waits = clock->waits();
    ASSERT_FALSE(waits.empty());
    // Every wait is followed by a try, and there is no wait after the last one.
    EXPECT_EQ(server.requests().size(), waits.size() + 1);
    std::chrono::nanoseconds total{};
    for (auto w : waits) {
        EXPECT_LE(w, std::chrono::nanoseconds(60s));
        total += w;
    }
    EXPECT_EQ(waits.back(), std::chrono::nanoseconds(60s)) << "the base stops growing at 60 s";
    EXPECT_LE(total, std::chrono::nanoseconds(15min));
    EXPECT_GT(total + 60s, std::chrono::nanoseconds(15min)) << "one more wait would end too late";
}

// The status alone is not enough for a retry: the body must be readable as an error object too.
// This client has no fake clock, so a retry would also cost real time.
TEST_F(ChatClientTest, DoesNotRetryARateLimitWhoseBodyIsNoErrorObject) {
    server.script({FakeChatServer::status("429 Too Many Requests", "busy", "")});
    auto reply = create(request());
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().starts_with("failed to deserialize api response: ")) << reply.error();
    EXPECT_EQ(server.requests().size(), 1u);
}

// The server takes the request and sends nothing back. The limit is cut to 300 ms to keep the test
// short, and the error text repeats the configured value.
TEST_F(ChatClientTest, EndsATransferThatReceivesNothingForTheIdleLimit) {
    server.script({FakeChatServer::silent()});
    ClientOptions options;
    options.limits.idle_timeout = 300ms;
    auto reply = create(client("k", options), request());
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "http error: operation timed out: nothing received for 300 ms");
}

TEST_F(ChatClientTest, FollowsARedirectWithoutTakingTheKeyToAnotherHost) {
    FakeChatServer other;
    other.script({FakeChatServer::completion("moved")});
    // "localhost" is another host name than "127.0.0.1", though the same machine.
    std::string target = other.url("/v1/chat/completions");
    target.replace(target.find("127.0.0.1"), 9, "localhost");
    server.script(
        {FakeChatServer::status("307 Temporary Redirect", "", "Location: " + target + "\r\n")});
    auto reply = create(request());
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->content, "moved");
    ASSERT_EQ(other.requests().size(), 1u);
    // The key belongs to the first host only. The body does go along, since a 307 redirect repeats
    // the request with its method and content.
    EXPECT_FALSE(other.requests()[0].has_header("Authorization"));
    EXPECT_EQ(other.requests()[0].body, request_body(request(), false));
}

// Following this address would read a local file and treat it as the service's answer. The refusal
// has to come out as a transport error.
TEST_F(ChatClientTest, RefusesARedirectToAnotherProtocol) {
    server.script(
        {FakeChatServer::status("307 Temporary Redirect", "", "Location: file:///etc/passwd\r\n")});
    auto reply = create(request());
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().starts_with("http error: ")) << reply.error();
}

TEST_F(ChatClientTest, FailsAnAnswerLongerThanTheCapInsteadOfKeepingIt) {
    // Each service writes without end; the server itself stops after 64 MiB or 30 s.
    const std::string open_content = R"({"choices":[{"message":{"content":")";
    // The cap holds for a success and for an error status alike. The body opens a JSON string that
    // is never closed, so nothing but its length can end the reading.
    for (std::string status : {"200 OK", "500 Internal Server Error"}) {
        server.script({FakeChatServer::endless(
            "HTTP/1.1 " + status +
                "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + open_content,
            std::string(64 << 10, 'x'))});
        auto reply = create(request());
        ASSERT_FALSE(reply) << status;
        EXPECT_EQ(reply.error(), "the answer of the service is longer than 8 MiB") << status;
    }
}

// ---- streams

struct Streamed {
    // The end of one stream together with the text pieces, one entry for each callback, empty ones
    // included.
    StreamOutcome outcome;
    std::vector<std::string> pieces;
};

// Adds streaming to the client fixture, with the same server and runtime. Its request always asks
// for 2000 tokens at temperature 0.5, which the body check below relies on.
class ChatStreamTest : public ChatClientTest {
  protected:
    Streamed stream(ChatClient c) {
        Streamed out;
        auto request = chat_request("m", "sys", "usr", 2000, 0.5f);
        // Copies each view into a string, because the text it points to need not last beyond the
        // call.
        std::function<void(std::string_view)> on_text = [&](std::string_view t) {
            out.pieces.emplace_back(t);
        };
        // The callback is passed by reference and writes into out, so both must live until the
        // coroutine is done. They do, since run_awaitable returns only with its outcome.
        out.outcome = run_awaitable(
            *runtime_,
            [](ChatClient c, ChatRequest r,
               std::function<void(std::string_view)>& f) -> boost::asio::awaitable<StreamOutcome> {
                co_return co_await c.create_stream(r, f);
            }(std::move(c), request, on_text));
        return out;
    }
    Streamed stream() { return stream(client()); }
};

// Eight events give three pieces. The empty choices list, the null content and the role-only delta
// bring no text, whereas the empty string is handed on as a piece of its own.
TEST_F(ChatStreamTest, HandsOnEveryPieceOfAnswerTextInOrder) {
    server.script({FakeChatServer::events({
        FakeChatServer::chunk("He"),
        R"({"choices":[]})",
        FakeChatServer::chunk(""),
        R"({"choices":[{"index":0,"delta":{"content":null}}]})",
        R"({"choices":[{"index":0,"delta":{"role":"assistant"}}]})",
        FakeChatServer::chunk("llo，世界"),
        FakeChatServer::finish_chunk(),
        "[DONE]",
    })});
    auto s = stream();
    EXPECT_EQ(s.outcome.end, StreamEnd::Finished) << s.outcome.error;
    EXPECT_EQ(s.pieces, (std::vector<std::string>{"He", "", "llo，世界"}));
    // Fails with an exception if no request arrived.
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.header("Accept"), "text/event-stream");
    EXPECT_EQ(seen.header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(seen.target, "/v1/chat/completions");
    EXPECT_EQ(seen.body, request_body(chat_request("m", "sys", "usr", 2000, 0.5f), true));
}

// Either the "[DONE]" event or a finish reason makes a closed stream complete. Without one of them
// the stream is Failed even though its text arrived, so a truncated answer cannot pass for a whole
// one. A stream with no events fails the same way.
TEST_F(ChatStreamTest, TellsAFinishedStreamFromOneCutBeforeItsEndMarker) {
    struct Case {
        std::vector<std::string> events;
        StreamEnd end;
        std::string error;
    };
    const Case cases[] = {
        {{FakeChatServer::chunk("a"), "[DONE]"}, StreamEnd::Finished, ""},
        {{FakeChatServer::chunk("a"), FakeChatServer::finish_chunk()}, StreamEnd::Finished, ""},
        {{FakeChatServer::chunk("a")}, StreamEnd::Failed, "the stream ended before its end marker"},
        {{}, StreamEnd::Failed, "the stream ended before its end marker"},
        {{FakeChatServer::chunk("a"), "{not json"},
         StreamEnd::Failed,
         "failed to deserialize api response: key must be a string at line 1 column 2"},
        {{FakeChatServer::chunk("a"),
          R"({"error":{"message":"overloaded","type":"server_error"}})"},
         StreamEnd::Failed,
         "server_error: overloaded"},
    };
    for (const auto& c : cases) {
        server.script({FakeChatServer::events(c.events)});
        auto s = stream();
        EXPECT_EQ(s.outcome.end, c.end) << c.error;
        EXPECT_EQ(s.outcome.error, c.error);
    }
}

// None of these bodies may reach the text callback. The last one is a valid completion with status
// 200, but its content type is JSON, so it is refused as a stream and not read as a reply.
TEST_F(ChatStreamTest, ReadsAnErrorStatusOrAnotherBodyAsAFailedStream) {
    struct Case {
        FakeChatServer::Reply reply;
        std::string error;
    };
    const Case cases[] = {
        {FakeChatServer::error("401 Unauthorized", "invalid_request_error", "bad key"),
         "invalid_request_error: bad key"},
        {FakeChatServer::status("502 Bad Gateway", "<html>", "Content-Type: text/html\r\n"),
         "failed to deserialize api response: expected value at line 1 column 1"},
        {FakeChatServer::completion("not streamed"),
         "invalid content type \"application/json\", expected text/event-stream"},
    };
    for (const auto& c : cases) {
        server.script({c.reply});
        auto s = stream();
        EXPECT_EQ(s.outcome.end, StreamEnd::Failed);
        EXPECT_EQ(s.outcome.error, c.error);
        EXPECT_TRUE(s.pieces.empty());
    }
}

// The first event is complete, then the connection stays open without a byte. The text already
// handed on is kept, and the failure is reported beside it.
TEST_F(ChatStreamTest, EndsAStreamThatFallsSilent) {
    server.script({FakeChatServer::silent(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n"
        "data: " +
        FakeChatServer::chunk("first") + "\n\n")});
    ClientOptions options;
    options.limits.idle_timeout = 300ms;
    auto s = stream(client("k", options));
    // Here nothing at all arrives, hence "nothing received". A stream that still sends keep-alive
    // data gets a different text.
    EXPECT_EQ(s.outcome.end, StreamEnd::Failed);
    EXPECT_EQ(s.outcome.error, "http error: operation timed out: nothing received for 300 ms");
    EXPECT_EQ(s.pieces, std::vector<std::string>{"first"});
}

TEST_F(ChatStreamTest, EndsAStreamThatNeverEndsWithOneFailure) {
    // Each service writes without end; the server itself stops after 64 MiB or 10 s.
    using namespace std::chrono_literals;
    const std::string head = FakeChatServer::stream_head();
    const std::string empty_chunk = R"({"choices":[{"index":0,"delta":{}}]})";
    struct Case {
        std::string what;
        FakeChatServer::Reply reply;
        std::string error;
    };
    // Each body is shaped to meet one limit. The second has lines of about 1000 bytes, far below
    // the line limit, so only the growing event can fail. The third has complete events of 64 KiB
    // of text: 128 of them make exactly 8 MiB and the next goes over. The last two send something
    // every 20 ms, so a limit on mere silence would not end them.
    const Case cases[] = {
        {"a line without a break",
         FakeChatServer::endless(head + "data: ", std::string(64 << 10, 'x'), 0ms, 64 << 20, 10s),
         "an event-stream line is longer than 1 MiB"},
        {"an event of endless data lines",
         FakeChatServer::endless(head, "data: " + std::string(1000, 'x') + "\n", 0ms, 64 << 20,
                                 10s),
         "an event of the stream is longer than 1 MiB"},
        {"valid chunks of 64 KiB without an end marker",
         FakeChatServer::endless(
             head, "data: " + FakeChatServer::chunk(std::string(64 << 10, 'y')) + "\n\n", 0ms,
             64 << 20, 10s),
         "the streamed answer is longer than 8 MiB"},
        {"keep-alive comments only",
         FakeChatServer::endless(head + "data: " + FakeChatServer::chunk("hi") + "\n\n",
                                 ": keep-alive\n\n", 20ms, 64 << 20, 10s),
         "http error: operation timed out: nothing but keep-alive data for 300 ms"},
        {"chunks without answer text",
         FakeChatServer::endless(head, "data: " + empty_chunk + "\n\n", 20ms, 64 << 20, 10s),
         "http error: operation timed out: nothing but keep-alive data for 300 ms"},
    };
    ClientOptions options;
    options.limits.idle_timeout = 300ms;
    for (const auto& c : cases) {
        server.script({c.reply});
        auto s = stream(client("k", options));
        EXPECT_EQ(s.outcome.end, StreamEnd::Failed) << c.what;
        EXPECT_EQ(s.outcome.error, c.error) << c.what;
        // The pieces handed on before the failure must stay within the reply cap as well, not just
        // the text kept inside the client.
        std::size_t kept = 0;
        for (const auto& p : s.pieces) kept += p.size();
        EXPECT_LE(kept, kMaxReplyBytes) << c.what;
    }
}

TEST_F(ChatStreamTest, OnlyAnswerTextKeepsAStreamOpen) {
    // Chunks with only a finish reason, one every 20 ms and no "[DONE]": each is an end marker,
    // but none is answer text. The server itself stops after 10 s.
    server.script({FakeChatServer::endless(
        FakeChatServer::stream_head() + "data: " + FakeChatServer::chunk("hi") + "\n\n",
        "data: " + FakeChatServer::finish_chunk() + "\n\n", 20ms, 64 << 20, 10s)});
    ClientOptions options;
    options.limits.idle_timeout = 300ms;
    // Timed because the error alone does not show how long the stream was held open.
    auto started = std::chrono::steady_clock::now();
    auto s = stream(client("k", options));
    // A finish reason counts as an end only if the stream then closes. While it stays open without
    // new text, the idle limit applies and the result is Failed.
    EXPECT_EQ(s.outcome.end, StreamEnd::Failed);
    EXPECT_EQ(s.outcome.error,
              "http error: operation timed out: nothing but keep-alive data for 300 ms");
    EXPECT_EQ(s.pieces, std::vector<std::string>{"hi"});
    // Far below the server's own 10 s, so it was the client that ended the stream.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(ChatStreamTest, EveryTransferEndsWithinTheBoundOfTheWholeTransfer) {
    // Each service keeps the idle limit at bay with a little of use every 50 ms; the server
    // itself stops after 20 s.
    const std::string one_shot_head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
        R"({"choices":[{"message":{"content":")";
    const std::string text_chunk = "data: " + FakeChatServer::chunk("x") + "\n\n";
    // The idle limit of 500 ms is ten times the gap between two writes and should not be reached.
    // That leaves the 1500 ms for the whole transfer as the limit that ends it.
    ClientOptions options;
    options.limits.idle_timeout = 500ms;
    options.limits.transfer_timeout = 1500ms;
    // Both kinds of call are bound by the limit. The plain reply grows by one x at a time inside
    // an open JSON string, and the stream gets a real piece of text each time, which counts as
    // progress.
    for (bool streamed : {false, true}) {
        server.script(
            {FakeChatServer::endless(streamed ? FakeChatServer::stream_head() : one_shot_head,
                                     streamed ? text_chunk : "x", 50ms, 64 << 20, 20s)});
        auto started = std::chrono::steady_clock::now();
        std::string error;
        if (streamed) {
            auto s = stream(client("k", options));
            EXPECT_EQ(s.outcome.end, StreamEnd::Failed);
            // Text did arrive, so the stream was in use until the limit cut it off.
            EXPECT_FALSE(s.pieces.empty());
            error = s.outcome.error;
        } else {
            auto reply = create(client("k", options), request());
            ASSERT_FALSE(reply);
            error = reply.error();
        }
        auto took = std::chrono::steady_clock::now() - started;
        // Only the start is compared, because the measured time that follows differs from run to
        // run.
        EXPECT_TRUE(error.starts_with("http error: Operation timed out after ")) << error;
        // Slightly less than 1500 ms to allow for timer tolerance. The upper bound is generous for
        // slow machines but still half of the server's own 20 s.
        EXPECT_GE(took, 1400ms) << streamed;
        EXPECT_LT(took, 10s) << streamed;
    }
}

TEST_F(ChatStreamTest, ReadsAtMostAMebibyteOfABodyThatIsNoEventStream) {
    // Each body never ends; the server stops after 256 MiB or 20 s unless the client goes.
    struct Case {
        std::string head;
        std::string error;
    };
    const Case cases[] = {
        {"HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
         "<html>",
         "failed to deserialize api response: expected value at line 1 column 1"},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<html>",
         "invalid content type \"text/html\", expected text/event-stream"},
    };
    for (const auto& c : cases) {
        // Shared with the server, which goes on updating it while the test reads it. It holds the
        // number of bytes sent and whether a write failed because the client had gone.
        auto record = std::make_shared<FakeChatServer::EndlessRecord>();
        server.script({FakeChatServer::endless(c.head, std::string(64 << 10, 'x'), 0ms,
                                               std::size_t{256} << 20, 20s, record)});
        auto s = stream();
        EXPECT_EQ(s.outcome.end, StreamEnd::Failed);
        EXPECT_EQ(s.outcome.error, c.error);
        EXPECT_TRUE(s.pieces.empty());
        // The client closed the connection: the server's writes failed before its own bound.
        ASSERT_TRUE([&] {
            // The server notices a closed connection only when a later write fails, which may be
            // after stream() has returned. So the flag is polled for up to 30 s, longer than the
            // server's own 20 s.
            auto deadline = std::chrono::steady_clock::now() + 30s;
            while (!record->client_left && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
            // Read once more after the loop, so a flag set just at the deadline still counts.
            return record->client_left.load();
        }()) << c.error;
        // What the server wrote beyond 1 MiB lay in the sockets' buffers, unread.
        EXPECT_LT(record->sent.load(), std::size_t{64} << 20) << c.error;
    }
}

// A stream that could not be opened is Refused, which callers can tell from Failed, where a
// request was tried. As with a plain request, the key stays out of the error and nothing reaches
// the server.
TEST_F(ChatStreamTest, RefusesToOpenWithAKeyThatWouldBreakTheHeader) {
    auto s = stream(client("sk\r\nX: y"));
    EXPECT_EQ(s.outcome.end, StreamEnd::Refused);
    EXPECT_EQ(s.outcome.error.find("sk\r\n"), std::string::npos);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace kelmora::ai
