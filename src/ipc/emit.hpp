#pragma once
// Emitting an event whose payload is a record (or any value the JSON writer knows).
#include <string_view>

#include "app_handle.hpp"
#include "json/writer.hpp"

namespace kelmora::ipc {

template <class T>
void emit_json(const AppHandle& app, std::string_view event, const T& payload) {
    app.emit(event, json::to_json(payload));
}

}  // namespace kelmora::ipc
