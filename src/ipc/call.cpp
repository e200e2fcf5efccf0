/*
 * Delivers the one answer of a call; copies of a Responder share the state that records it.
 */
#include "ipc/call.hpp"

#include <atomic>

#include "json/writer.hpp"
#include "util.hpp"

namespace kelmora::ipc {

void Responder::send(Answer answer) const {
    if (!state_ || state_->sent)
        return;
    // Set before the callback runs, so a send from inside it is ignored too.
    state_->sent = true;
    if (state_->send)
        state_->send(std::move(answer));
}

void Responder::reject(std::string_view text) const {
    std::string json;
    json::write_json_string(json, text);
    send({false, std::move(json)});
}

void reject_unknown_command(const Call& call) {
    call.responder.reject(cat("Command ", call.name, " not found"));
}

}  // namespace kelmora::ipc
