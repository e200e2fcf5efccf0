#pragma once
// How a JSON value is named in messages of the decoders and readers, with their exact texts.
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

namespace kelmora::json {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"", "sequence",
// "map".
std::string describe_found(const boost::json::value& v);
// "invalid type: <found>, expected <expected>"
std::string invalid_type(const boost::json::value& found, std::string_view expected);

}  // namespace kelmora::json
