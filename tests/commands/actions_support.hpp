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
#include "support/rows.hpp"

namespace kelmora::testing {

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

    void sql(std::string_view statement) { run_sql(b, statement); }

    std::int64_t count(std::string_view query) { return query_value<std::int64_t>(b, query); }

    std::string text(std::string_view query) {
        return query_value<std::optional<std::string>>(b, query).value_or("<null>");
    }
};

}  // namespace kelmora::testing
