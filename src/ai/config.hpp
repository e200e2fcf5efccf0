#pragma once
// The AI settings: the service's base address, the API key and the model, kept under the key
// "ai_config" of the key/value store file "ai_config.json" in the application data directory.
// Nothing is trimmed or checked: what the page sends is stored and used byte for byte.
#include <expected>
#include <string>
#include <string_view>

#include "app_handle.hpp"
#include "record.hpp"

namespace kelmora::ai {

struct AiConfig {
    std::string apiUrl = "https://api.openai.com/v1";
    std::string apiKey;
    std::string modelName = "gpt-4o-mini";
};
KELMORA_RECORD(AiConfig, apiUrl, apiKey, modelName)

inline constexpr std::string_view kAiConfigFile = "ai_config.json";
inline constexpr std::string_view kAiConfigKey = "ai_config";

// The stored settings, or the defaults while none were saved. Errors: "Failed to open store: "
// and the store's text, or the decoder's text for a stored value that is no AiConfig.
std::expected<AiConfig, std::string> load_ai_config(const AppHandle& app);
// Stores the settings and writes the file at once.
std::expected<void, std::string> save_ai_config(const AppHandle& app, const AiConfig& config);

// Every AI command needs all three settings; blanks count as filled in.
inline bool is_complete(const AiConfig& c) {
    return !c.apiUrl.empty() && !c.apiKey.empty() && !c.modelName.empty();
}

inline constexpr std::string_view kConfigureFirst = "请先在设置中配置 AI";

}  // namespace kelmora::ai
