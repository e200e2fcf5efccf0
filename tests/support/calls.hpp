#pragma once
// Small helpers for tests of commands: expected answers and error tables, SQL of the test's own,
// names in a list.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <boost/json/value_ref.hpp>

#include "sqlite/query.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"

namespace kelmora::testing {

// Arguments of a call, written as JSON text or built as a JSON value.
struct Args {
    Args(const char* json) : value(boost::json::parse(json)) {}  // NOLINT
    Args(boost::json::value v) : value(std::move(v)) {}          // NOLINT
    Args(boost::json::object o) : value(std::move(o)) {}         // NOLINT
    Args(std::initializer_list<boost::json::value_ref> init) : value(init) {}
    boost::json::value value;
};

// The answer of a call that must succeed; null when it failed.
inline boost::json::value call_ok(Backend& b, std::string_view name,
                                  const boost::json::value& args) {
    auto r = b.call_value(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r;
    return r.ok ? r.value() : boost::json::value();
}

struct ErrorCase {
    std::string command;
    Args args;
    std::string error;
};

// Each call fails with exactly its text.
inline void expect_errors(Backend& b, std::span<const ErrorCase> cases) {
    for (const auto& c : cases) {
        auto r = b.call_value(c.command, c.args.value);
        EXPECT_FALSE(r.ok) << c.command << " " << c.args.value;
        EXPECT_EQ(r.error(), c.error) << c.command << " " << c.args.value;
    }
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
