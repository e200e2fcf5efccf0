// Events whose payload is made when they leave for the page: made once, as late as the page's
// link allows, at once when nothing waits for them, and in line with the events around them.
// Also the events kept for a page that does not listen yet (one still loading).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>

#include "shell/page_events.hpp"
#include "support/fixture.hpp"
#include "support/held_page.hpp"

namespace kelmora::shell {
namespace {

using testing::HeldPage;

shell::HeadlessShell::Options unrecorded() {
    shell::HeadlessShell::Options options;
    options.record_events = false;  // as the test bridge runs: the page's links alone take events
    return options;
}

struct MadeEvents : ::testing::Test {
    testing::Backend b{{}, unrecorded()};
    std::atomic<int> made = 0;
    std::function<std::string()> maker(std::string payload) {
        return [this, payload] {
            ++made;
            return payload;
        };
    }
    static boost::json::value payload_of(const HeldPage::Sent& sent) {
        return boost::json::parse(sent.json).at("payload");
    }
};

TEST_F(MadeEvents, AreMadeWhenTheFirstDeliveryLeavesAndOnceForEveryPage) {
    auto first = std::make_shared<HeldPage>();
    auto second = std::make_shared<HeldPage>();
    b.shell().page_events().listen("e", 1, first);
    b.shell().page_events().listen("e", 2, second);
    b.shell().emit_made("e", maker(R"({"n":1})"));
    EXPECT_EQ(made, 0);
    ASSERT_EQ(first->waiting(), 1u);

    auto to_first = first->release();
    EXPECT_EQ(made, 1);
    auto to_second = second->release();
    EXPECT_EQ(made, 1);
    ASSERT_EQ(to_first.size(), 1u);
    ASSERT_EQ(to_second.size(), 1u);
    EXPECT_EQ(to_first[0].callback, 1u);
    EXPECT_EQ(to_second[0].callback, 2u);
    EXPECT_EQ(payload_of(to_first[0]), boost::json::parse(R"({"n":1})"));
    EXPECT_EQ(payload_of(to_second[0]), payload_of(to_first[0]));
}

TEST_F(MadeEvents, AreMadeAtOnceWhenNoPageWaitsOrABackendListenerTakesThem) {
    b.shell().emit_made("nobody-listens", maker("1"));
    EXPECT_EQ(made, 1);  // a maker that gathers would otherwise wait for a send that never comes

    std::vector<std::string> heard;
    auto id = b.shell().listen([&](std::string_view event, std::string_view payload) {
        if (event == "e")
            heard.emplace_back(payload);
    });
    auto page = std::make_shared<HeldPage>();
    b.shell().page_events().listen("e", 1, page);
    b.shell().emit_made("e", maker("2"));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"2"}));
    ASSERT_EQ(page->release().size(), 1u);
    EXPECT_EQ(made, 2);
    b.shell().unlisten(id);
}

TEST_F(MadeEvents, LeaveInLineWithTheEventsAroundThem) {
    auto page = std::make_shared<HeldPage>();
    b.shell().page_events().listen("e", 1, page);
    b.shell().emit("e", "1");
    b.shell().emit_made("e", maker("2"));
    b.shell().emit("e", "3");
    auto sent = page->release();
    ASSERT_EQ(sent.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(payload_of(sent[i]), i + 1);
}

TEST_F(MadeEvents, KeptForAPageThatListensLaterReachItOnceAndTheLastOfThemOnly) {
    b.shell().emit_when_listened("e", "1");
    b.shell().emit_when_listened("e", "2");
    b.shell().emit_when_listened("other", "9");
    auto page = std::make_shared<HeldPage>();
    b.shell().page_events().listen("e", 7, page);
    auto sent = page->release();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].callback, 7u);
    EXPECT_EQ(payload_of(sent[0]), 2);
    // Taken: a later subscription gets nothing, and an emit while one listens is not kept.
    auto later = std::make_shared<HeldPage>();
    b.shell().page_events().listen("e", 8, later);
    EXPECT_EQ(later->waiting(), 0u);
    b.shell().emit_when_listened("e", "3");
    EXPECT_EQ(page->release().size(), 1u);
    EXPECT_EQ(later->release().size(), 1u);
    auto third = std::make_shared<HeldPage>();
    b.shell().page_events().listen("e", 9, third);
    EXPECT_EQ(third->waiting(), 0u);
}

}  // namespace
}  // namespace kelmora::shell
