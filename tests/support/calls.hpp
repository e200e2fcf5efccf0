#pragma once
// Calls through the dispatch table that a test expects to succeed or to fail with a text.
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <boost/json/value.hpp>

#include "support/fixture.hpp"

namespace kelmora::testing {

// The answer of a call that must succeed; null when it failed.
inline boost::json::value call_ok(Backend& b, std::string_view name,
                                  const boost::json::value& args) {
    auto r = b.call_value(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r;
    return r.ok ? r.value() : boost::json::value();
}

struct ErrorCase {
    std::string command;
    boost::json::value args;
    std::string error;
};

inline void expect_errors(Backend& b, std::span<const ErrorCase> cases) {
    for (const auto& c : cases) {
        auto r = b.call_value(c.command, c.args);
        EXPECT_FALSE(r.ok) << c.command << " " << c.args;
        EXPECT_EQ(r.error(), c.error) << c.command << " " << c.args;
    }
}

}  // namespace kelmora::testing
