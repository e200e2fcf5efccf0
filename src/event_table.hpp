#pragma once
// Every event the backend sends the page, by name, with the record its payload is: the events'
// side of command_table.cpp. Emit only through `emit_event`, which takes the payload type the
// entry names (another type does not compile); tools/ipc_surface writes the page's names and
// payload types (ui/src/ipc/event_surface.ts) from `kEventTable`.
//
// The payloads that are nothing but an event's are declared here; the others are records of
// their own layer, named here by a forward declaration so that this header includes no layer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "app_handle.hpp"
#include "json/writer.hpp"
#include "record.hpp"
#include "record_families.hpp"

namespace kelmora {

namespace ai {
struct StreamTextPayload;     // ai/service.hpp
struct StreamErrorPayload;    // ai/service.hpp
struct DumpParseItemPayload;  // ai/dump_stream.hpp
struct DumpParseDonePayload;  // ai/dump_stream.hpp
}  // namespace ai
namespace backup {
struct BackupResult;  // backup/create.hpp
}

struct ReminderTriggeredPayload {
    std::int64_t reminder_id = 0;
    std::int64_t action_id = 0;
    std::string action_title;
    std::optional<std::string> custom_title;
};
KELMORA_RECORD(ReminderTriggeredPayload, reminder_id, action_id, action_title, custom_title)

struct BackupFailedPayload {
    std::string error;
};
KELMORA_RECORD(BackupFailedPayload, error)

// An event's name, typed by its payload, and the record families (record_families.hpp) the
// backend changed before sending it, which the page then reads again: none for a notice.
template <class Payload>
struct Event {
    using payload_type = Payload;
    std::string_view name;
    std::string_view changes = {};

    consteval Event(std::string_view name, std::string_view changes = {})
        : name(name), changes(record_families(changes)) {}
};

namespace events {
// The tray's "capture" entry, after the window came up.
inline constexpr Event<Unit> kOpenQuickCapture{"open-quick-capture"};
// A firing is logged, and a one-shot reminder spent or a repeating one moved on.
inline constexpr Event<ReminderTriggeredPayload> kReminderTriggered{"reminder-triggered",
                                                                    "reminder_logs, reminders"};
inline constexpr Event<backup::BackupResult> kBackupCompleted{"backup-completed"};
inline constexpr Event<BackupFailedPayload> kBackupFailed{"backup-failed"};
inline constexpr Event<ai::StreamTextPayload> kAiReportChunk{"ai-report-chunk"};
inline constexpr Event<ai::StreamTextPayload> kAiReportDone{"ai-report-done"};
inline constexpr Event<ai::StreamErrorPayload> kAiReportError{"ai-report-error"};
inline constexpr Event<ai::DumpParseItemPayload> kDumpParseItem{"dump-parse-item"};
inline constexpr Event<ai::DumpParseDonePayload> kDumpParseDone{"dump-parse-done"};
inline constexpr Event<ai::StreamErrorPayload> kDumpParseError{"dump-parse-error"};
}  // namespace events

// The whole list, in the order the page's file lists them.
inline constexpr std::tuple kEventTable{
    events::kOpenQuickCapture, events::kReminderTriggered, events::kBackupCompleted,
    events::kBackupFailed,     events::kAiReportChunk,     events::kAiReportDone,
    events::kAiReportError,    events::kDumpParseItem,     events::kDumpParseDone,
    events::kDumpParseError,
};

static_assert(
    [] {
        return std::apply(
            [](const auto&... e) {
                const std::string_view names[] = {e.name...};
                for (std::size_t i = 0; i < std::size(names); ++i)
                    for (std::size_t j = i + 1; j < std::size(names); ++j)
                        if (names[i] == names[j])
                            return false;
                return true;
            },
            kEventTable);
    }(),
    "two events of the table share a name");

// Sends the event to every window; its outcome is not looked at.
template <class Payload>
void emit_event(const AppHandle& app, const Event<Payload>& event,
                const std::type_identity_t<Payload>& payload) {
    app.emit(event.name, json::to_json(payload));
}

// As emit_event, the payload made by `make` when the event leaves for the page rather than now,
// so that what `make` gathers until then goes with this event (AppHandle::emit_made).
template <class Payload, class Make>
requires std::is_invocable_r_v<Payload, Make&>
void emit_event_made(const AppHandle& app, const Event<Payload>& event, Make make) {
    app.emit_made(event.name, [make = std::move(make)]() mutable { return json::to_json(make()); });
}

}  // namespace kelmora
