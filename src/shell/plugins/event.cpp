// plugin:event: the page's subscriptions to backend events, and events the page emits.
#include <boost/json/serialize.hpp>

#include "shell/page_events.hpp"
#include "shell/plugins/plugins.hpp"

namespace kelmora::shell::plugins {

namespace {

// Event names are kept to the characters the page and the backend use.
bool valid_event_name(std::string_view name) {
    if (name.empty())
        return false;
    // "download:progress" passes, while "a b" and "a.b" fail. The cast matters because isalnum is
    // undefined for negative values, which a plain char can hold for bytes above 127.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':' ||
              c == '_'))
            return false;
    return true;
}

struct EventArg {
    std::string event;
};
KELMORA_RECORD(EventArg, event)

struct ListenArgs {
    // Signed, so that a negative number from the page can be seen and refused before it is
    // converted to the unsigned callback id.
    std::int64_t handler;
};
KELMORA_RECORD(ListenArgs, handler)

struct UnlistenArgs {
    std::int64_t eventId;
};
KELMORA_RECORD(UnlistenArgs, eventId)

struct TargetObject {
    std::optional<std::string> label;
    std::optional<std::string> kind;
};
KELMORA_RECORD(TargetObject, label, kind)

std::optional<std::string> event_arg(const PluginCall& call) {
    const auto* value = arg(call.args, "event");
    // A missing name takes the same path as one of the wrong type, so both get the rejection
    // below. When this function returns nullopt the call has been answered, and callers just
    // return.
    auto event = value ? ipc::decode<std::string>(*value) : std::unexpected(std::string());
    if (!event || !valid_event_name(*event)) {
        call.responder().reject(
            "invalid args `event`: an event name may hold only letters, digits, '-', '/', ':' and "
            "'_'");
        return std::nullopt;
    }
    return std::move(*event);
}

std::string payload_json(const PluginCall& call) {
    const auto* payload = arg(call.args, "payload");
    // An event without a payload still carries valid JSON, the text null.
    return payload ? boost::json::serialize(*payload) : std::string("null");
}

void listen(const PluginCall& call) {
    auto event = event_arg(call);
    if (!event)
        return;
    auto args = plugin_args<ListenArgs>(call);
    if (!args)
        return;
    // The conversion below would turn -1 into the largest 64-bit number, a callback id the page
    // never gave.
    if (args->handler < 0)
        return reject_missing(call, "handler");
    // The page link goes along with the callback id so that later events can reach this page. The
    // returned id is what the page hands back as `eventId` to unlisten.
    auto id = call.app()->page_events().listen(*event, static_cast<std::uint64_t>(args->handler),
                                               call.origin.page);
    resolve_value(call, id);
}

void unlisten(const PluginCall& call) {
    auto event = event_arg(call);
    if (!event)
        return;
    auto args = plugin_args<UnlistenArgs>(call);
    if (!args)
        return;
    call.app()->page_events().unlisten(*event, static_cast<std::uint64_t>(args->eventId));
    call.responder().resolve("null");
}

void emit(const PluginCall& call) {
    auto event = event_arg(call);
    if (!event)
        return;
    call.app()->emit(*event, payload_json(call));
    call.responder().resolve("null");
}

// There is one window; a target other than it (or "Any") reaches no page.
void emit_to(const PluginCall& call) {
    auto event = event_arg(call);
    if (!event)
        return;
    // No label means that the event is not narrowed to a window, as when the call has no target.
    std::optional<std::string> label;
    if (const auto* target = arg(call.args, "target")) {
        if (target->is_string()) {
            label = std::string(target->get_string());
        } else if (auto object = ipc::decode<TargetObject>(*target)) {
            // {"kind": "Any", "label": "x"} loses its label and is emitted; {"label": "x"} keeps
            // it and is not.
            label = object->label;
            if (object->kind == "Any")
                label.reset();
        }
    }
    if (!label || *label == "main")
        call.app()->emit(*event, payload_json(call));
    // The page gets the same null whether or not the event was emitted, so it cannot tell from the
    // answer that a target matched nothing.
    call.responder().resolve("null");
}

// Each handler checks the event name before its other arguments, so a call with several faults is
// rejected for the name.
constexpr CommandEntry kEventCommands[] = {
    {"listen", &listen},
    {"unlisten", &unlisten},
    {"emit", &emit},
    {"emit_to", &emit_to},
};

}  // namespace

std::unique_ptr<Plugin> make_event_plugin() {
    return std::make_unique<TablePlugin>("event", kEventCommands);
}

}  // namespace kelmora::shell::plugins
