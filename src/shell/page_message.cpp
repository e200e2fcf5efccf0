#include "shell/page_message.hpp"

#include <charconv>
#include <stdexcept>
#include <unordered_map>

#include "base/uuid.hpp"
#include "json/parse.hpp"
#include "util.hpp"

namespace kelmora::shell {

bool StagedBytes::fits(std::size_t size) const {
    std::lock_guard lock(mutex_);
    return size <= kMaxBytes - total_;
}

std::expected<std::string, std::string> StagedBytes::stage(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (bytes.size() > kMaxBytes - total_)
        return std::unexpected(cat("more than ", kMaxBytes >> 20, " MiB of bytes at once"));
    std::string token = new_uuid_v4();
    total_ += bytes.size();
    staged_.emplace(token, std::move(bytes));
    return token;
}

std::optional<std::vector<std::uint8_t>> StagedBytes::take(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = staged_.find(token);
    if (it == staged_.end())
        return std::nullopt;
    auto bytes = std::move(it->second);
    staged_.erase(it);
    total_ -= bytes.size();
    return bytes;
}

void StagedBytes::clear() {
    std::lock_guard lock(mutex_);
    staged_.clear();
    total_ = 0;
}

std::size_t StagedBytes::held() const {
    std::lock_guard lock(mutex_);
    return total_;
}

namespace {

std::string path_text(const std::vector<std::string>& path) {
    std::string out;
    for (const auto& step : path) out += cat(out.empty() ? "" : ".", step);
    return out;
}

// The value `path` leads to inside `args`, or null.
const boost::json::value* place_of(const boost::json::value& args,
                                   const std::vector<std::string>& path) {
    const boost::json::value* place = &args;
    for (const auto& step : path) {
        if (const auto* obj = place->if_object()) {
            place = obj->if_contains(step);
        } else if (const auto* arr = place->if_array()) {
            std::size_t index = 0;
            auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), index);
            bool plain = ec == std::errc() && end == step.data() + step.size() &&
                         (step == "0" || step.front() != '0');
            place = plain && index < arr->size() ? &(*arr)[index] : nullptr;
        } else {
            place = nullptr;
        }
        if (!place)
            return nullptr;
    }
    return place;
}

// The bytes of every token the list names, taken out of `staged` at once: whatever is wrong with
// the message afterwards, none of them is left held.
std::unordered_map<std::string, std::vector<std::uint8_t>> take_listed(
    const boost::json::value* list, StagedBytes& staged) {
    std::unordered_map<std::string, std::vector<std::uint8_t>> taken;
    if (!list || !list->is_array())
        return taken;
    for (const auto& e : list->as_array()) {
        const auto* token = e.is_object() ? e.as_object().if_contains("token") : nullptr;
        if (token && token->is_string()) {
            std::string t(token->as_string());
            if (auto bytes = staged.take(t))
                taken.emplace(std::move(t), std::move(*bytes));
        }
    }
    return taken;
}

// Puts each listed array's bytes in its place; throws on a list that does not fit the arguments.
void place_staged(const boost::json::value& list,
                  std::unordered_map<std::string, std::vector<std::uint8_t>>& taken,
                  ipc::Call& call) {
    const auto& entries = list.as_array();
    if (entries.size() > kMaxStagedPerCall)
        throw std::invalid_argument(cat("more than ", kMaxStagedPerCall, " byte arrays"));
    const auto& args = std::get<boost::json::value>(call.payload);
    std::vector<json::ByteArray> placed;
    for (const auto& e : entries) {
        const auto& obj = e.as_object();
        if (obj.size() != 2)
            throw std::invalid_argument("a byte array is named by its path and token alone");
        std::vector<std::string> path;
        for (const auto& step : obj.at("path").as_array()) path.emplace_back(step.as_string());
        auto bytes = taken.extract(std::string(obj.at("token").as_string()));
        if (!bytes)
            throw std::invalid_argument(cat("no bytes were sent for `", path_text(path), "`"));
        const auto* place = path.empty() ? nullptr : place_of(args, path);
        if (!place || !place->is_array() || !place->as_array().empty())
            throw std::invalid_argument(
                cat("the bytes' place `", path_text(path), "` is no empty array of the arguments"));
        for (const auto& p : placed)
            if (p.path == path)
                throw std::invalid_argument(
                    cat("two byte arrays for one place `", path_text(path), "`"));
        placed.push_back({std::move(path), std::move(bytes.mapped())});
    }
    for (auto& p : placed) call.byte_arrays.push_back(std::move(p));
}

}  // namespace

std::expected<void, std::string> read_page_message(std::string_view text, StagedBytes& staged,
                                                   ipc::Call& call) {
    try {
        // The message wraps the arguments in one more object.
        auto parsed = json::parse_json(text, ipc::kMaxArgumentDepth + 1, json::ByteArrays::Apart);
        if (!parsed)
            throw std::invalid_argument(parsed.error());
        const auto& obj = parsed->value.as_object();
        const auto* staged_list = obj.if_contains("staged");
        auto taken = take_listed(staged_list, staged);
        call.name = std::string(obj.at("cmd").as_string());
        if (const auto* bytes = obj.if_contains("bytes")) {
            auto apart = json::byte_arrays_below(std::move(parsed->byte_arrays), "bytes");
            if (!apart.empty() && apart.back().path.empty()) {
                call.payload = std::move(apart.back().bytes);
            } else {
                std::vector<std::uint8_t> raw;
                for (const auto& b : bytes->as_array())
                    raw.push_back(static_cast<std::uint8_t>(b.to_number<int>()));
                call.payload = std::move(raw);
            }
        } else if (const auto* args = obj.if_contains("args")) {
            call.payload = *args;
            call.duplicates = json::duplicates_below(parsed->duplicates, "args");
            call.byte_arrays = json::byte_arrays_below(std::move(parsed->byte_arrays), "args");
            if (staged_list)
                place_staged(*staged_list, taken, call);
        }
        if (staged_list && !obj.contains("args"))
            throw std::invalid_argument("byte arrays without arguments");
    } catch (const std::exception& e) {
        return std::unexpected(e.what());
    }
    return {};
}

}  // namespace kelmora::shell
