/*
 * Words the rejections of calls that fail before or inside a command's body, and finds the key
 * that belongs to a parameter's position.
 */
#include "ipc/command.hpp"

namespace kelmora::ipc::detail {

std::string state_not_managed(std::string_view key, std::string_view command) {
    return cat("state not managed for field `", key, "` on command `", command,
               "`. You must call `.manage()` before using this command");
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view cause) {
    // Some causes are a complete answer by themselves and go out without the prefix.
    if (auto whole = as_whole_answer(cause))
        return std::string(*whole);
    return cat("invalid args `", key, "` for command `", command, "`: ", cause);
}

std::string missing_key(std::string_view command, std::string_view key) {
    return cat("command ", command, " missing required key ", key);
}

// Used as the cause given to invalid_args, so the command and key appear in both halves of the
// final text.
std::string bytes_payload(std::string_view command, std::string_view key) {
    return cat("command ", command, " expected a value for key ", key,
               " but the IPC call used a bytes payload");
}

// For "state, id" and index 1, the first pass ends at the comma at 5, the next starts at 6 and
// trims " id" to "id".
std::string key_at(std::string_view keys, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0;; ++i) {
        std::size_t end = keys.find(',', start);
        std::string_view key =
            keys.substr(start, end == std::string_view::npos ? keys.npos : end - start);
        while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        if (i == index)
            return std::string(key);
        // An index past the last key gives an empty text; check_keys keeps table entries from
        // getting here.
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
}

std::string fault_text(std::string_view command, const std::exception_ptr& e) {
    // An exception_ptr can't be inspected directly, so it is thrown again to reach what().
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return cat("command ", command, " failed: ", ex.what());
    } catch (...) {
        return cat("command ", command, " failed");
    }
}

}  // namespace kelmora::ipc::detail
