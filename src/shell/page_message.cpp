/*
 * Keeps byte sequences under tokens until a call names them, and turns a call's JSON text into an
 * ipc::Call. A sequence goes through begin(), then append() for its parts, then take(). total_ is
 * the sum of the sizes announced for the entries in staged_, so both change under one lock.
 * read_page_message() parses the text, takes the listed tokens before it checks the rest, fills
 * the call and lastly moves the taken bytes into its byte arrays.
 */
#include "shell/page_message.hpp"

#include <charconv>
#include <stdexcept>
#include <unordered_map>

#include "base/uuid.hpp"
#include "json/parse.hpp"
#include "util.hpp"

namespace kelmora::shell {

std::expected<std::string, std::string> StagedBytes::begin(std::size_t count) {
    std::lock_guard lock(mutex_);
    // total_ never passes kMaxBytes, so the subtraction cannot wrap, while total_ + count could
    // for a huge count. With 200 MiB held, 56 MiB more is accepted and one byte above that
    // refused.
    if (count > kMaxBytes - total_)
        return std::unexpected(cat("more than ", kMaxBytes >> 20, " MiB of bytes at once"));
    std::string token = new_uuid_v4();
    total_ += count;
    Entry entry{count, {}};
    entry.bytes.reserve(count);
    staged_.emplace(token, std::move(entry));
    return token;
}

std::expected<void, std::string> StagedBytes::append(const std::string& token,
                                                     std::span<const std::uint8_t> part) {
    std::lock_guard lock(mutex_);
    auto it = staged_.find(token);
    if (it == staged_.end())
        return std::unexpected("no bytes were begun under this token");
    auto& entry = it->second;
    // The bytes held never pass the count, so this is the room left: with 10 announced and 8 held,
    // a part of 3 is refused, and a later take() finds no such token.
    if (part.size() > entry.count - entry.bytes.size()) {
        std::size_t count = entry.count;
        total_ -= count;
        staged_.erase(it);
        return std::unexpected(cat("more than the ", count, " bytes named"));
    }
    entry.bytes.insert(entry.bytes.end(), part.begin(), part.end());
    return {};
}

std::expected<std::vector<std::uint8_t>, std::string> StagedBytes::take(const std::string& token) {
    std::lock_guard lock(mutex_);
    auto it = staged_.find(token);
    if (it == staged_.end())
        return std::unexpected("were not sent");
    Entry entry = std::move(it->second);
    // Erased and given back to the bound before the size check, so an incomplete entry frees its
    // share too.
    staged_.erase(it);
    total_ -= entry.count;
    if (entry.bytes.size() != entry.count)
        return std::unexpected(cat("came incomplete: ", entry.bytes.size(), " of ", entry.count));
    return std::move(entry.bytes);
}

std::expected<std::string, std::string> StagedBytes::stage(std::span<const std::uint8_t> bytes) {
    // mutex_ is not held here: begin() and append() each lock it, and one thread must not lock a
    // std::mutex twice.
    auto token = KELMORA_TRY(begin(bytes.size()));
    KELMORA_TRY(append(token, bytes));
    return token;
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
            // Only the plain decimal form is an index: "01", "-1" and "1x" lead nowhere. With one
            // spelling for each element, place_staged() can find doubled places by comparing
            // paths. An empty step already fails in from_chars, so front() is not reached.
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
using Taken =
    std::unordered_map<std::string, std::expected<std::vector<std::uint8_t>, std::string>>;

Taken take_listed(const boost::json::value* list, StagedBytes& staged) {
    Taken taken;
    if (!list || !list->is_array())
        return taken;
    for (const auto& e : list->as_array()) {
        const auto* token = e.is_object() ? e.as_object().if_contains("token") : nullptr;
        // Entries of another shape are skipped, since a throw here would leave later tokens held;
        // place_staged() throws on them.
        if (token && token->is_string()) {
            std::string t(token->as_string());
            if (!taken.contains(t))
                taken.emplace(t, staged.take(t));
        }
    }
    return taken;
}

// Puts each listed array's bytes in its place; throws on a list that does not fit the arguments.
void place_staged(const boost::json::value& list, Taken& taken, ipc::Call& call) {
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
        // extract() removes the token from the map, so a second entry naming it is refused as not
        // sent.
        auto bytes = taken.extract(std::string(obj.at("token").as_string()));
        if (!bytes || !bytes.mapped())
            throw std::invalid_argument(cat("the bytes for `", path_text(path), "` ",
                                            bytes ? bytes.mapped().error() : "were not sent"));
        const auto* place = path.empty() ? nullptr : place_of(args, path);
        if (!place || !place->is_array() || !place->as_array().empty())
            throw std::invalid_argument(
                cat("the bytes' place `", path_text(path), "` is no empty array of the arguments"));
        // The arguments themselves are not changed, so a place already given still looks empty
        // above and must be caught by its path.
        for (const auto& p : placed)
            if (p.path == path)
                throw std::invalid_argument(
                    cat("two byte arrays for one place `", path_text(path), "`"));
        placed.push_back({std::move(path), std::move(*bytes.mapped())});
    }
    // Moved over only once the whole list has passed, so a refused list adds nothing to the call.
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
        // Comes ahead of the lookups that can throw, so a message without "cmd" still frees the
        // bytes it lists.
        auto taken = take_listed(staged_list, staged);
        call.name = std::string(obj.at("cmd").as_string());
        if (const auto* bytes = obj.if_contains("bytes")) {
            auto apart = json::byte_arrays_below(std::move(parsed->byte_arrays), "bytes");
            // An empty path means the array at "bytes" itself was set apart by the parser;
            // otherwise its numbers are read one by one.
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
            // Must follow the two assignments above: it looks up paths in the payload and appends
            // to byte_arrays.
            if (staged_list)
                place_staged(*staged_list, taken, call);
        }
        if (staged_list && !obj.contains("args"))
            throw std::invalid_argument("byte arrays without arguments");
    } catch (const std::exception& e) {
        // `call` may be part filled by now, its name for one, so it is not to be used after an
        // error.
        return std::unexpected(e.what());
    }
    return {};
}

}  // namespace kelmora::shell
