// The order in which the page is sent replies and events, with long answers held in the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/page_outbox.hpp"

namespace kelmora::shell {
namespace {

struct Outbox : ::testing::Test {
    PageOutbox outbox;
    std::vector<std::string> sent;
    // The closure keeps its own copy of what and a pointer to the fixture, so it can run long
    // after the call that queued it. Running it appends to sent, which therefore records
    // deliveries and not calls.
    std::function<void()> note(std::string what) {
        return [this, what] { sent.push_back(what); };
    }
};

TEST_F(Outbox, GoesAtOnceWhenNothingWaits) {
    outbox.send(note("a"));
    outbox.send(note("b"));
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Outbox, WhatComesAfterAHeldPlaceWaitsBehindIt) {
    auto long_answer = outbox.hold();
    outbox.send(note("event"));
    outbox.send(note("short reply"));
    EXPECT_TRUE(sent.empty());
    // Filling the front place releases everything behind it within this one call, so the two
    // waiting sends follow without another call.
    outbox.fill(long_answer, note("long reply"));
    EXPECT_EQ(sent, (std::vector<std::string>{"long reply", "event", "short reply"}));
    outbox.send(note("later"));
    EXPECT_EQ(sent.back(), "later");
}

TEST_F(Outbox, PlacesFilledOutOfOrderLeaveInOrder) {
    auto first = outbox.hold();
    auto second = outbox.hold();
    outbox.send(note("third"));
    // The second place is ready but still stands behind the unfilled first one, so sent stays
    // empty.
    outbox.fill(second, note("second"));
    EXPECT_TRUE(sent.empty());
    outbox.fill(first, note("first"));
    EXPECT_EQ(sent, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(Outbox, ADeliveryThatSendsMoreKeepsTheOrder) {
    auto held = outbox.hold();
    outbox.send(note("queued"));
    // This delivery calls send while the line is still being emptied. "queued" was there first, so
    // the new entry must go behind it and not run at once.
    outbox.fill(held, [this] {
        sent.push_back("held");
        outbox.send(note("sent while delivering"));
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"held", "queued", "sent while delivering"}));
}

}  // namespace
}  // namespace kelmora::shell
