#include "ipc/call.hpp"

#include <atomic>

#include "ipc/json_writer.hpp"

namespace kelmora::ipc {

void Responder::send(Answer answer) const {
    if (!state_ || state_->sent)
        return;
    state_->sent = true;
    if (state_->send)
        state_->send(std::move(answer));
}

void Responder::reject(std::string_view text) const {
    std::string json;
    write_json_string(json, text);
    send({false, std::move(json)});
}

}  // namespace kelmora::ipc
