// The dispatch mechanism: name matching, state lookup, payload forms, async tasks, faults.
#include <gtest/gtest.h>

#include <future>

#include <boost/json/parse.hpp>

#include "command_table.hpp"
#include "ipc/command.hpp"
#include "sqlite/query.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

using testing::Backend;

TEST(Dispatch, NamesMatchExactly) {
    Backend b;
    // Near misses of `get_setting`: another case, a trailing space, a prefix, a longer name and
    // nothing at all. For the empty name the message has two spaces in a row, because the name is
    // put in as it stands.
    for (const char* name : {"Get_setting", "get_setting ", "get", "get_settings", ""}) {
        auto r = b.call(name, R"({"key":"k"})");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error(), std::string("Command ") + name + " not found");
    }
}

// The key count the table is checked against at compile time.
static_assert(ipc::detail::count_keys("") == 0);
static_assert(ipc::detail::count_keys("state") == 1);
static_assert(ipc::detail::count_keys("state, id, input") == 3);
static_assert(ipc::detail::count_keys("state,id") == 2);
// An empty key between commas or after the last one makes the whole list malformed. The result is
// then the largest std::size_t, which cannot be mistaken for a real count.
static_assert(ipc::detail::count_keys("state, , id") == static_cast<std::size_t>(-1));
static_assert(ipc::detail::count_keys("state,") == static_cast<std::size_t>(-1));

TEST(Dispatch, TableNamesAreUniqueAndKeysNamed) {
    std::set<std::string_view> names;
    for (const auto& spec : command_table()) {
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
        // Every key is a name, and no entry names one key twice.
        std::set<std::string> keys;
        // The loop has no bound of its own: it relies on key_at giving an empty string once the
        // index is past the last key.
        for (std::size_t i = 0;; ++i) {
            auto key = ipc::detail::key_at(spec.keys, i);
            if (key.empty())
                break;
            EXPECT_EQ(key.find_first_of(" ,"), std::string::npos) << spec.name;
            EXPECT_TRUE(keys.insert(key).second) << spec.name << ": " << key;
        }
    }
}

TEST(Dispatch, BytesPayloadNamesTheKey) {
    Backend b;
    auto r = b.call_bytes("get_setting", {1, 2, 3});
    EXPECT_EQ(
        r.error(),
        "invalid args `key` for command `get_setting`: command get_setting expected a value for "
        "key key but the IPC call used a bytes payload");
}

TEST(Dispatch, UnmanagedStateIsReported) {
    // The runtime is built directly instead of through Backend, so nothing has been put under
    // management when the handler looks for its state.
    auto rt = std::move(*Runtime::build());
    auto shell = std::make_shared<shell::HeadlessShell>(*rt, shell::HeadlessShell::Options{});
    // The responder refers to this promise by reference, so the promise must live until the answer
    // has come. The blocking get() below sees to that.
    std::promise<ipc::Answer> answer;
    ipc::Call call{"get_setting", boost::json::parse(R"({"key":"k"})"), AppHandle(shell),
                   ipc::Responder([&](ipc::Answer a) { answer.set_value(a); })};
    // The return value tells only that the name was found. The failure itself arrives through the
    // responder.
    ASSERT_TRUE(invoke_handler(call));
    auto a = answer.get_future().get();
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.json,
              "\"state not managed for field `state` on command `get_setting`. You must call "
              "`.manage()` before using this command\"");
}

TEST(Dispatch, PoisonedLockStaysPoisoned) {
    Backend b;
    // An exception that leaves the callback while the connection is locked poisons the lock, and
    // it still reaches the caller unchanged.
    EXPECT_THROW(with_connection(b.state(),
                                 [](sqlite::Connection&) -> Result<int> {
                                     throw std::runtime_error("fault while holding the lock");
                                 }),
                 std::runtime_error);
    // Asked twice, because reporting the poisoned lock must not clear it.
    for (int i = 0; i < 2; ++i) {
        auto r = b.call("get_setting", R"({"key":"k"})");
        EXPECT_EQ(r.error(), "Lock error: poisoned lock: another task failed inside");
    }
    // A command without database work keeps working.
    EXPECT_TRUE(b.call("get_changelog").ok);
}

TEST(Dispatch, ErrorResultDoesNotPoison) {
    Backend b;
    // The counterpart of the test above: a failure returned as a Result, not thrown, leaves the
    // lock usable for the next command.
    auto r = with_connection(b.state(), [](sqlite::Connection& c) {
        return sqlite::exec(c, "INSERT INTO nowhere VALUES (1)");
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "Database error: no such table: nowhere");
    EXPECT_TRUE(b.call("get_setting", R"({"key":"k"})").ok);
}

// Each entry's handler decodes under its own name and keys: a bytes payload is refused naming the
// entry's first argument the page sends. Entries without such an argument would run, so are left.
TEST(Dispatch, EveryHandlerDecodesItsOwnKeys) {
    Backend b;
    // Keys the program fills in itself. One that is missing here would be taken for the first
    // argument from the page, and the expected message below would name the wrong key.
    const std::set<std::string> supplied = {"state", "scheduler", "notice", "app", "appHandle"};
    for (const auto& spec : command_table()) {
        std::string first;
        // Stops at the first key the page has to send, or at the end of the list. From "state, id,
        // input" it picks `id`.
        for (std::size_t i = 0; first.empty(); ++i) {
            auto key = ipc::detail::key_at(spec.keys, i);
            if (key.empty())
                break;
            if (!supplied.contains(key))
                first = key;
        }
        if (first.empty())
            continue;
        auto r = b.call_bytes(std::string(spec.name), {1});
        EXPECT_FALSE(r.ok) << spec.name;
        // The expected text is built with the helpers in ipc::detail, so this checks which command
        // and key are named. The wording itself is pinned by BytesPayloadNamesTheKey.
        EXPECT_EQ(r.error(), ipc::detail::invalid_args(
                                 first, spec.name, ipc::detail::bytes_payload(spec.name, first)));
    }
}

// An asynchronous command decodes inside its task; the dispatch call has returned by then.
Result<std::int32_t> twice(AppHandle, std::int32_t n) {
    return 2 * n;
}
// The keys pair with the parameters of `twice` in order: `app` with the AppHandle, `n` with the
// number.
constexpr ipc::CommandSpec kTwice = ipc::async_command<&twice>("twice", "app, n");

TEST(Dispatch, AsyncCommandsAnswerFromTheirTask) {
    Backend b;
    auto run = [&](const char* args) {
        // Shared with the responder, because the task may still be inside set_value when get()
        // returns and this frame ends. A promise on the stack could be destroyed under it.
        auto p = std::make_shared<std::promise<ipc::Answer>>();
        ipc::Call call{"twice", boost::json::parse(args), b.app(),
                       ipc::Responder([p](ipc::Answer a) { p->set_value(a); })};
        // The handler is called directly, since this entry is not in the command table. It is
        // given its own spec, from which the error text takes the name `twice` and the key `n`.
        kTwice.handler(kTwice, std::move(call));
        return p->get_future().get();
    };
    EXPECT_EQ(run(R"({"n":21})").json, "42");
    auto bad = run(R"({"n":1.5})");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.json,
              "\"invalid args `n` for command `twice`: invalid type: floating point `1.5`, "
              "expected i32\"");
}

// Each kind of error puts its own prefix before the message, except `other`, which passes the text
// on as it is.
TEST(Dispatch, AppErrorTexts) {
    EXPECT_EQ(AppError(sqlite::Error{0, "Query returned no rows"}).text(),
              "Database error: Query returned no rows");
    EXPECT_EQ(AppError::not_found("Backup file not found").text(),
              "Not found: Backup file not found");
    EXPECT_EQ(AppError::invalid_input("x").text(), "Invalid input: x");
    EXPECT_EQ(AppError::lock("y").text(), "Lock error: y");
    EXPECT_EQ(AppError::other("plain").text(), "plain");
}

TEST(Sqlite, TypedReadsAreLenient) {
    Backend b;
    auto read = [&](const char* sql) {
        return with_connection(b.state(), [&](sqlite::Connection& c) {
            return sqlite::query_row(c, sql, sqlite::column<std::string>(0));
        });
    };
    // NULL reads as an empty string and a number as its text. A missing row is different: it is an
    // error, so a caller can tell it from a row holding NULL.
    EXPECT_EQ(*read("SELECT NULL AS title"), "");
    EXPECT_EQ(*read("SELECT 5 AS n"), "5");
    EXPECT_EQ(read("SELECT value FROM settings WHERE key = 'none'").error().text(),
              "Database error: Query returned no rows");
    EXPECT_EQ(*read("SELECT 'x'"), "x");
}

}  // namespace
}  // namespace kelmora
