/*
 * Loads and saves the AI settings as one JSON object in a key/value store. Both functions ask for
 * the store on each call and keep no state of their own.
 */
#include "ai/config.hpp"

#include <boost/json/object.hpp>

#include "ipc/decode.hpp"
#include "shell/plugins/store.hpp"
#include "shell/shell.hpp"
#include "util.hpp"

namespace kelmora::ai {

std::expected<AiConfig, std::string> load_ai_config(const AppHandle& app) {
    auto store = shell::plugins::open_store(*app, kAiConfigFile);
    if (!store)
        return std::unexpected(cat("Failed to open store: ", store.error()));
    auto value = (*store)->get(kAiConfigKey);
    // Only an absent key gives the defaults; a stored value that does not decode is reported as an
    // error.
    if (!value)
        return AiConfig{};
    return ipc::decode<AiConfig>(*value);
}

std::expected<void, std::string> save_ai_config(const AppHandle& app, const AiConfig& config) {
    auto store = shell::plugins::open_store(*app, kAiConfigFile);
    if (!store)
        return std::unexpected(cat("Failed to open store: ", store.error()));
    boost::json::object value;
    // These names must match the fields of AiConfig, by which load_ai_config decodes the object.
    value["apiUrl"] = config.apiUrl;
    value["apiKey"] = config.apiKey;
    value["modelName"] = config.modelName;
    if (auto ok = (*store)->set_and_save(kAiConfigKey, std::move(value)); !ok)
        return std::unexpected(cat("Failed to save store: ", ok.error()));
    return {};
}

}  // namespace kelmora::ai
