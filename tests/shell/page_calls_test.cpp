// Calls as the page makes them: the permission set in front of the plugins, the plugins of the
// headless shell, and events reaching the page's subscriptions.
#include <future>

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include "app.hpp"
#include "command_table.hpp"
#include "shell/plugin.hpp"
#include "shell/plugins/updater.hpp"
#include "support/fixture.hpp"
#include "support/recording_page.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::RecordingPage;
using testing::Reply;

class PageCalls : public ::testing::Test {
  protected:
    // Sends one call as the given window; `local` says whether the page is the program's own. The
    // defaults, `main` and true, are the origin under which granted calls pass, so a test names
    // only what it changes.
    Reply call(std::string_view name, std::string_view args = "{}", std::string window = "main",
               bool local = true) {
        return testing::page_call(b.app(), name, args, page, std::move(window), local);
    }

    Backend b;
    // Shared by the calls of one test, so events for a subscription made in one call are recorded
    // where a later line can read them.
    std::shared_ptr<RecordingPage> page = std::make_shared<RecordingPage>();
};

TEST_F(PageCalls, PermissionSetDecidesPluginCalls) {
    struct Case {
        const char* key;
        bool allowed;
    } cases[] = {
        {"plugin:os|platform", true},   {"plugin:window|show", true},
        {"plugin:app|version", true},   {"plugin:window|set_title", false},
        {"plugin:window|close", false}, {"plugin:os|hostname", false},
        {"plugin:log|log", false},      {"plugin:nothing|at_all", false},
    };
    for (const auto& c : cases) {
        auto r = call(c.key, R"({"label":"main"})");
        if (c.allowed) {
            EXPECT_TRUE(r.ok) << c.key << ": " << r;
        } else {
            EXPECT_FALSE(r.ok) << c.key;
            // Comparing the text shows that the permission set refused the call, and not a plugin
            // failing on its arguments.
            EXPECT_EQ(r.error(), std::string(c.key) + " not allowed by ACL");
        }
    }
    EXPECT_EQ(call("plugin:os|platform").value(), "linux");
}

TEST_F(PageCalls, GrantsHoldOnlyForOurPageInTheMainWindow) {
    // Each pair breaks one condition and keeps the other: a wrong window with the program's page,
    // then the right window with a foreign page.
    for (auto [window, local] : {std::pair{"other", true}, std::pair{"main", false}}) {
        auto r = call("plugin:os|platform", "{}", window, local);
        EXPECT_EQ(r.error(), "plugin:os|platform not allowed by ACL") << window << local;
    }
}

TEST_F(PageCalls, ProgramCommandsBypassThePermissionSet) {
    // From a window without any grant, program commands still reach the dispatch table.
    auto r = call("get_setting", R"({"key":"k"})", "other", false);
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    // The error is the dispatch table's and not the permission set's, so an unknown program
    // command got that far too.
    EXPECT_EQ(call("list_nothing", "{}", "other", false).error(), "Command list_nothing not found");
}

TEST_F(PageCalls, EventsReachThePageSubscriptionsUntilUnlisten) {
    auto id = call("plugin:event|listen",
                   R"({"event":"open-quick-capture","target":{"kind":"Any"},"handler":7})");
    ASSERT_TRUE(id.ok) << id;
    // A second subscription, to an event that is not emitted here; handler 8 must stay silent,
    // which the count of 2 below proves.
    ASSERT_TRUE(call("plugin:event|listen", R"({"event":"other","handler":8})").ok);
    b.app()->emit("open-quick-capture", "null");
    b.app()->emit("open-quick-capture", R"({"n":2})");
    auto seen = page->calls();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 7u);
    // `id.json` is spliced in as raw JSON, so the event must carry the same id the listen call
    // answered with.
    EXPECT_EQ(boost::json::parse(seen[0].second),
              boost::json::parse(R"({"event":"open-quick-capture","id":)" + id.json +
                                 R"(,"payload":null})"));
    EXPECT_EQ(boost::json::parse(seen[1].second).at("payload").at("n"), 2);

    ASSERT_TRUE(
        call("plugin:event|unlisten", R"({"event":"open-quick-capture","eventId":)" + id.json + "}")
            .ok);
    b.app()->emit("open-quick-capture", "null");
    // Still the two from before: the emit after unlisten added nothing.
    EXPECT_EQ(page->calls().size(), 2u);
    EXPECT_FALSE(call("plugin:event|listen", R"({"event":"bad name!","handler":1})").ok);
}

TEST_F(PageCalls, PluginsAnswerThroughTheHeadlessShell) {
    ASSERT_TRUE(call("plugin:window|show", R"({"label":"main"})").ok);
    ASSERT_TRUE(call("plugin:window|set_focus", R"({"label":"main"})").ok);
    EXPECT_EQ(b.shell().window_calls(), (std::vector<std::string>{"show main", "set_focus main"}));
    // `show` is granted whatever the label, so this error comes from the window lookup behind the
    // permission set.
    EXPECT_EQ(call("plugin:window|show", R"({"label":"nope"})").error(), "window not found: nope");

    ASSERT_TRUE(call("plugin:notification|notify", R"({"options":{"title":"T","body":"B"}})").ok);
    ASSERT_EQ(b.shell().notifications().size(), 1u);
    EXPECT_EQ(b.shell().notifications()[0].title, "T");
    EXPECT_EQ(b.shell().notifications()[0].body, "B");

    // Until a folder answer is set the dialog answers null; afterwards the same request gives the
    // folder, as a string or, with `multiple`, as an array of one.
    EXPECT_EQ(call("plugin:dialog|open", R"({"options":{"directory":true}})").json, "null");
    b.shell().set_folder_answer("/chosen/folder");
    EXPECT_EQ(call("plugin:dialog|open", R"({"options":{"directory":true}})").value(),
              "/chosen/folder");
    EXPECT_EQ(call("plugin:dialog|open", R"({"options":{"multiple":true}})").value(),
              boost::json::parse(R"(["/chosen/folder"])"));
    // Counts all three requests above, the one answered with null included.
    ASSERT_EQ(b.shell().file_dialogs().size(), 3u);
    EXPECT_TRUE(b.shell().file_dialogs()[0].directory);

    EXPECT_EQ(call("plugin:app|version").value(), KELMORA_VERSION);
    // The one source of the version is the project() line of CMakeLists.txt.
    EXPECT_STREQ(KELMORA_VERSION, "1.14.0");
}

TEST_F(PageCalls, ProcessExitEndsWithTheGivenCode) {
    // The fixture's shell records nothing on exit; a shell of our own does.
    std::vector<int> codes;
    shell::HeadlessShell::Options options;
    options.app_data_dir = b.data_dir();
    // Records the code for the check at the end. `codes` is declared before the shell that holds
    // this callback, so it outlives it.
    options.on_exit = [&](int code) { codes.push_back(code); };
    auto headless = std::make_shared<shell::HeadlessShell>(b.runtime(), options);
    for (auto& p : builtin_plugins()) headless->plugins().add(std::move(p));
    std::promise<ipc::Answer> answer;
    ipc::Call c{"plugin:process|exit", boost::json::parse(R"({"code":3})"), AppHandle(headless),
                ipc::Responder([&](ipc::Answer a) { answer.set_value(a); })};
    dispatch_page_call(std::move(c), shell::CallOrigin{"main", true, nullptr});
    // Waiting on the future holds the check of `codes` back until the call is answered, whichever
    // thread answers it.
    EXPECT_TRUE(answer.get_future().get().ok);
    EXPECT_EQ(codes, std::vector<int>{3});
}

TEST(Channel, NumbersItsMessagesInOrder) {
    auto page = std::make_shared<RecordingPage>();
    // The number after `__CHANNEL__:` is the page callback each message goes to, here 12.
    auto channel = shell::Channel::from_arg(boost::json::parse(R"({"onEvent":"__CHANNEL__:12"})"),
                                            "onEvent", page);
    ASSERT_TRUE(channel);
    channel->send("\"a\"");
    channel->send("{\"b\":1}");
    auto seen = page->calls();
    ASSERT_EQ(seen.size(), 2u);
    // The channel wraps each message with its index, counting from 0, and inserts the JSON text as
    // it is: a quoted text stays a string, an object stays an object.
    EXPECT_EQ(seen[0], (std::pair<std::uint64_t, std::string>{12, R"({"index":0,"message":"a"})"}));
    EXPECT_EQ(seen[1],
              (std::pair<std::uint64_t, std::string>{12, R"({"index":1,"message":{"b":1}})"}));
    // In turn: no prefix, a prefix without a number, a value that is no string, and no such key.
    for (const char* bad :
         {R"({"onEvent":"12"})", R"({"onEvent":"__CHANNEL__:x"})", R"({"onEvent":3})", "{}"})
        EXPECT_FALSE(shell::Channel::from_arg(boost::json::parse(bad), "onEvent", page)) << bad;
}

}  // namespace
}  // namespace kelmora

namespace kelmora {
namespace {

TEST(BuiltinPlugins, RegisteredInTheProgramsOrder) {
    // The order compared below is that of registration, so moving an entry in `builtin_plugins`
    // fails this test.
    shell::PluginRegistry registry;
    for (auto& p : builtin_plugins()) registry.add(std::move(p));
    EXPECT_EQ(registry.names(),
              (std::vector<std::string>{"aptabase", "notification", "dialog", "store", "updater",
                                        "process", "os", "event", "window", "app"}));
    // A plugin of a taken name replaces the registered one in its place.
    registry.add(shell::plugins::make_updater_plugin({}));
    EXPECT_EQ(registry.names().size(), 10u);
    EXPECT_EQ(registry.names()[4], "updater");
}

}  // namespace
}  // namespace kelmora
