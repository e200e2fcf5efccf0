/*
 * Answers the page's AI requests by loading the configuration, building a prompt and passing it to
 * the chat service. The three rewriting commands differ in their prompt and request settings and
 * share one helper for the rest. Dump parsing makes the same kind of one-shot request but turns
 * the reply into records, and its streaming form hands the work over and returns. The connection
 * test reports a failed request as an ordinary answer, so the page can show it as a result. No
 * configuration is kept here between calls.
 */
#include "commands/ai.hpp"

#include "ai/dump_stream.hpp"
#include "ai/prompts.hpp"
#include "ai/service.hpp"
#include "log.hpp"
#include "util.hpp"

namespace kelmora::commands {

namespace {

// Both references are used across a suspension, so they must stay valid until the await ends. The
// callers ensure this for `shot` by holding it in their own coroutine frame while they await this
// one.
boost::asio::awaitable<Result<std::string>> rewrite(const AppHandle& app,
                                                    const ai::OneShot& shot) {
    auto config = ai::load_complete_config(app);
    if (!config)
        co_return std::unexpected(config.error());
    auto reply = co_await ai::run_one_shot(app.runtime(), *config, shot);
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return ai::clean_ai_reply(*reply);
}

}  // namespace

Result<ai::AiConfig> get_ai_config(const AppHandle& app) {
    auto config = ai::load_ai_config(app);
    if (!config)
        return std::unexpected(AppError::other(std::move(config.error())));
    // `config` is a local Result, so its value is moved out; returning `*config` without the move
    // would copy the settings.
    return std::move(*config);
}

Result<void> set_ai_config(const AppHandle& app, const ai::AiConfig& config) {
    if (auto ok = ai::save_ai_config(app, config); !ok)
        return std::unexpected(AppError::other(std::move(ok.error())));
    return {};
}

boost::asio::awaitable<Result<ConnectionTestResult>> test_ai_connection(
    const AppHandle& app) {
    // Completeness is checked as a separate step here, so missing settings become a failed test
    // result. Only a configuration that cannot be loaded makes the command itself fail.
    auto config = ai::load_ai_config(app);
    if (!config)
        co_return std::unexpected(AppError::other(std::move(config.error())));
    if (!ai::is_complete(*config))
        co_return ConnectionTestResult{false, "请先完整配置 API URL、API Key 和模型名称", {}};
    auto client = ai::build_ai_client(app.runtime(), *config);
    const auto request = ai::chat_request(config->modelName, "You are a helpful assistant.",
                                          "Say 'OK' in one word.", 10, std::nullopt);
    auto reply = co_await client.create(request);
    // The command still succeeds when the request fails: the page receives success false, the
    // reason in `message` and no `modelInfo`.
    if (!reply)
        co_return ConnectionTestResult{false, cat("连接失败: ", reply.error()), {}};
    co_return ConnectionTestResult{true, "连接成功", std::move(reply->model)};
}

boost::asio::awaitable<Result<std::string>> ai_optimize_title(const AppHandle& app,
                                                              const OptimizeContext& context) {
    const ai::OneShot shot{
        std::string(ai::TITLE_SYSTEM_PROMPT),
        ai::build_title_prompt(context.title, context.notes, context.projectName), 100, 0.3f,
        "[AI] 标题优化请求失败: "};
    co_return co_await rewrite(app, shot);
}

boost::asio::awaitable<Result<std::string>> ai_optimize_notes(const AppHandle& app,
                                                              const OptimizeContext& context) {
    const ai::OneShot shot{
        std::string(ai::NOTES_SYSTEM_PROMPT),
        ai::build_notes_prompt(context.title, context.notes, context.projectName), 500, 0.5f,
        "[AI] 备注优化请求失败: "};
    co_return co_await rewrite(app, shot);
}

boost::asio::awaitable<Result<std::string>> ai_optimize_progress(
    const AppHandle& app, const ProgressOptimizeContext& context) {
    const ai::OneShot shot{std::string(ai::PROGRESS_SYSTEM_PROMPT),
                           ai::build_progress_prompt(context.content, context.actionTitle,
                                                     context.actionNotes, context.projectName,
                                                     context.history),
                           500, 0.3f, "[AI] 进度记录优化请求失败: "};
    co_return co_await rewrite(app, shot);
}

boost::asio::awaitable<Result<std::vector<ai::ParsedAction>>> ai_parse_dump(
    const AppHandle& app, const ai::DumpParseContext& context) {
    auto config = ai::load_complete_config(app);
    if (!config)
        co_return std::unexpected(config.error());
    const ai::OneShot shot{std::string(ai::DUMP_PARSE_SYSTEM_PROMPT),
                           ai::build_dump_parse_prompt(context.text, context.projects,
                                                       context.persons, context.today),
                           2000, 0.3f, "[AI] 倾倒解析请求失败: "};
    auto content = co_await ai::run_one_shot(app.runtime(), *config, shot);
    if (!content)
        co_return std::unexpected(content.error());
    auto items = ai::parse_parsed_actions(ai::strip_json_fence(*content));
    if (!items) {
        // The log entry carries the reply along with the parse error, while the page is given the
        // parse error alone. The key is masked in each of these texts because any of them could
        // repeat it.
        log::error(ai::kAiLogTarget,
                   cat("[AI] 解析 JSON 失败: ", ai::mask_api_key(items.error(), config->apiKey),
                       ", 原始内容: ", ai::mask_api_key(*content, config->apiKey)));
        co_return std::unexpected(AppError::other(cat(
            "AI 返回的内容无法解析为 JSON: ", ai::mask_api_key(items.error(), config->apiKey))));
    }
    co_return std::move(*items);
}

Result<void> ai_parse_dump_stream(const AppHandle& app, const ai::DumpParseContext& context,
                                  const std::string& session_id) {
    auto config = ai::load_complete_config(app);
    if (!config)
        return std::unexpected(config.error());
    // `config` is moved from here and must not be read afterwards. A failure later in the stream
    // cannot show in this command's result, which reports just the configuration check above.
    ai::spawn_dump_parse_stream(ai::DumpStream{app, std::move(*config), context, session_id, {}});
    return {};
}

}  // namespace kelmora::commands

namespace kelmora::json {
// Writes the keys in a fixed order. A failed test with message "x" and no model gives
// {"success":false,"message":"x"}; a passed one with model "m" ends in ,"modelInfo":"m"}.
void JsonWriter<commands::ConnectionTestResult>::write(std::string& out,
                                                       const commands::ConnectionTestResult& r) {
    out += "{\"success\":";
    out += r.success ? "true" : "false";
    out += ",\"message\":";
    write_json_string(out, r.message);
    // This tests presence, not content: an empty model name would still be written, as
    // "modelInfo":"".
    if (r.modelInfo) {
        out += ",\"modelInfo\":";
        write_json_string(out, *r.modelInfo);
    }
    out += '}';
}
}  // namespace kelmora::json
