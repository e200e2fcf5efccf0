/*
 * Forwards calls to the shell the handle holds. A default-constructed or moved-from handle holds
 * none, and these calls would then dereference a null pointer.
 */
#include "app_handle.hpp"

#include "shell/shell.hpp"

namespace kelmora {

Runtime& AppHandle::runtime() const {
    return shell_->runtime();
}

ManagedStates& AppHandle::states() const {
    return shell_->states();
}

void AppHandle::emit(std::string_view event, std::string_view payload_json) const {
    shell_->emit(event, payload_json);
}

void AppHandle::emit_made(std::string_view event, std::function<std::string()> make_payload) const {
    shell_->emit_made(event, std::move(make_payload));
}

}  // namespace kelmora
