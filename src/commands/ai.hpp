/*
 * Declares the records the page sends for rewriting, the connection test's answer and the commands
 * that use them. Requests that wait for the chat service return an awaitable, while loading or
 * saving settings and starting a stream return a plain Result. The test's answer has its own JSON
 * writer and TypeScript text instead of a record macro, so a change to its fields must be made in
 * the struct, the writer and that text together.
 */
#pragma once
// The AI assistant's commands: settings, the connection test, rewriting and dump parsing.
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "ai/config.hpp"
#include "ai/dump.hpp"
#include "app_handle.hpp"
#include "error.hpp"
#include "ipc/surface.hpp"
#include "json/writer.hpp"
#include "record.hpp"

namespace kelmora::commands {

// The optional fields go to the prompt builders as they are, so an absent value stays distinct
// from an empty string.
struct OptimizeContext {
    std::string title;
    std::optional<std::string> notes;
    std::optional<std::string> projectName;
};
KELMORA_RECORD(OptimizeContext, title, notes, projectName)

struct ProgressOptimizeContext {
    std::string content;
    std::string actionTitle;
    std::optional<std::string> actionNotes;
    std::optional<std::string> projectName;
    std::vector<std::string> history;
};
KELMORA_RECORD(ProgressOptimizeContext, content, actionTitle, actionNotes, projectName, history)

// `modelInfo` is left out of the JSON object when there is none.
struct ConnectionTestResult {
    // False by default, so a result counts as passed only when that is set explicitly.
    bool success = false;
    std::string message;
    std::optional<std::string> modelInfo;
};

Result<ai::AiConfig> get_ai_config(const AppHandle& app);
Result<void> set_ai_config(const AppHandle& app, const ai::AiConfig& config);
// Callers must check two levels: the Result says whether the test could be carried out, `success`
// whether it passed.
boost::asio::awaitable<Result<ConnectionTestResult>> test_ai_connection(const AppHandle& app);

// An Asio awaitable does not start until it is awaited or spawned, so `app` and `context` must
// outlive the whole operation, not just this call. The same holds for the other awaitable commands
// here.
boost::asio::awaitable<Result<std::string>> ai_optimize_title(const AppHandle& app,
                                                              const OptimizeContext& context);
boost::asio::awaitable<Result<std::string>> ai_optimize_notes(const AppHandle& app,
                                                              const OptimizeContext& context);
boost::asio::awaitable<Result<std::string>> ai_optimize_progress(
    const AppHandle& app, const ProgressOptimizeContext& context);

// A reply that cannot be parsed gives an error, not an empty list.
boost::asio::awaitable<Result<std::vector<ai::ParsedAction>>> ai_parse_dump(
    const AppHandle& app, const ai::DumpParseContext& context);
// Checks the settings, starts the stream and answers at once.
Result<void> ai_parse_dump_stream(const AppHandle& app, const ai::DumpParseContext& context,
                                  const std::string& session_id);

}  // namespace kelmora::commands

namespace kelmora::json {
// This specialization must be visible wherever the result is serialized, before the template is
// first used for it.
template <>
struct JsonWriter<commands::ConnectionTestResult> {
    static void write(std::string& out, const commands::ConnectionTestResult& r);
};
}  // namespace kelmora::json

namespace kelmora::ipc {
template <>
struct TsForm<commands::ConnectionTestResult> {
    // Registers the interface text under its name and returns just that name, for use where the
    // type is referred to.
    static std::string text(Surface& surface) {
        surface.records.emplace("ConnectionTestResult",
                                "export interface ConnectionTestResult {\n"
                                "  success: boolean;\n"
                                "  message: string;\n"
                                "  // Left out when the service named no model.\n"
                                "  modelInfo?: string;\n"
                                "}\n");
        return "ConnectionTestResult";
    }
};
}  // namespace kelmora::ipc
