#pragma once
// One IPC call as the dispatch table receives it, and its one answer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "app_handle.hpp"
#include "json/parse.hpp"

namespace kelmora::ipc {

// The nesting a call's arguments may have; the page's message wraps them in one more object.
inline constexpr std::size_t kMaxArgumentDepth = json::kDefaultMaxDepth;

// Normally a JSON object of arguments; the shell may deliver raw bytes instead.
using Payload = std::variant<boost::json::value, std::vector<std::uint8_t>>;

struct Answer {
    bool ok = false;
    std::string json;  // the result's JSON, or the error as a JSON string
};

// Sends exactly one answer; later sends are ignored.
class Responder {
  public:
    Responder() = default;
    explicit Responder(std::function<void(Answer)> send)
        : state_(std::make_shared<State>(State{std::move(send), false})) {}
    void send(Answer answer) const;
    void resolve(std::string json) const { send({true, std::move(json)}); }
    void reject(std::string_view text) const;

  private:
    struct State {
        std::function<void(Answer)> send;
        bool sent;
    };
    std::shared_ptr<State> state_;
};

struct Call {
    std::string name;
    Payload payload;
    AppHandle app;
    Responder responder;
    // Keys the payload's text gave twice (its object keeps the last value): an argument with one
    // inside fails its decoding.
    std::vector<json::DuplicateKey> duplicates = {};
    // The payload's long byte arrays, kept apart from its tree (paths from the argument object).
    // The decoder of a byte argument takes its array out, hence mutable.
    mutable std::vector<json::ByteArray> byte_arrays = {};
};

// The answer to a name that is neither a command nor a plugin key: "Command {} not found".
void reject_unknown_command(const Call& call);

}  // namespace kelmora::ipc
