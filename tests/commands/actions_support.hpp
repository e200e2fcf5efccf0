#pragma once
// A backend with helpers for the action tests: create through the commands, look at the tables
// directly.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/value.hpp>

#include "sqlite/query.hpp"
#include "state.hpp"
#include "support/fixture.hpp"

namespace kelmora::testing {

// The ids of a JSON list of actions, in order.
inline std::vector<std::int64_t> ids(const boost::json::value& list) {
    std::vector<std::int64_t> out;
    for (const auto& a : list.as_array()) out.push_back(a.at("id").as_int64());
    return out;
}

class ActionsTest : public ::testing::Test {
  protected:
    Backend b;

    // Calls a command that must succeed and returns its value.
    boost::json::value ok(std::string_view command, std::string_view args) {
        auto r = b.call(command, args);
        EXPECT_TRUE(r.ok) << command << " " << args << ": " << r;
        return r.ok ? r.value() : boost::json::value();
    }

    // Creates an action from an input object and returns its id.
    std::int64_t create(std::string_view input) {
        auto v = ok("create_action", std::string(R"({"input":)") + std::string(input) + "}");
        return v.is_object() ? v.at("id").as_int64() : -1;
    }

    boost::json::object action(std::int64_t id) {
        auto v = ok("get_action", "{\"id\":" + std::to_string(id) + "}");
        return v.is_object() ? v.as_object() : boost::json::object();
    }

    void sql(std::string_view statement) {
        auto r = with_connection(b.state(),
                                 [&](sqlite::Connection& c) { return c.execute_batch(statement); });
        ASSERT_TRUE(r) << statement << ": " << r.error().text();
    }

    std::int64_t count(std::string_view query) {
        auto r = with_connection(b.state(), [&](sqlite::Connection& c) {
            return sqlite::query_row(c, query, sqlite::column<std::int64_t>(0));
        });
        EXPECT_TRUE(r) << query;
        return r ? *r : -1;
    }

    std::string text(std::string_view query) {
        auto r = with_connection(b.state(), [&](sqlite::Connection& c) {
            return sqlite::query_row(c, query, sqlite::column<std::optional<std::string>>(0));
        });
        EXPECT_TRUE(r) << query;
        return r && *r ? **r : "<null>";
    }
};

}  // namespace kelmora::testing
