#pragma once
// Small helpers for tests of commands: error tables, SQL of the test's own, names in a list.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sqlite/connection.hpp"
#include "support/fixture.hpp"

namespace kelmora::testing {

struct ErrorCase {
    const char* command;
    const char* args;
    const char* error;
};

// Each call fails with exactly its text.
inline void expect_errors(Backend& b, std::span<const ErrorCase> cases) {
    for (const auto& c : cases) {
        auto r = b.call(c.command, c.args);
        EXPECT_FALSE(r.ok) << c.command << " " << c.args;
        EXPECT_EQ(r.error(), c.error) << c.command << " " << c.args;
    }
}

// Runs statements on the backend's own connection, for rows no command makes.
inline void run_sql(Backend& b, std::string_view sql) {
    auto ok =
        with_connection(b.state(), [&](sqlite::Connection& c) { return c.execute_batch(sql); });
    ASSERT_TRUE(ok) << ok.error().text();
}

// The `name` of every record of a list command's answer, in order.
inline std::vector<std::string> listed_names(Backend& b, std::string_view command,
                                             std::string_view args = "{}") {
    auto r = b.call(command, args);
    EXPECT_TRUE(r.ok) << r;
    std::vector<std::string> names;
    if (!r.ok)
        return names;
    auto list = r.value();
    for (const auto& item : list.as_array()) names.emplace_back(item.at("name").as_string());
    return names;
}

}  // namespace kelmora::testing
