#pragma once
// The permission set of the page: which plugin commands ("plugin:<plugin>|<command>") each window
// may call. The program's own commands are not subject to it.
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelmora::shell {

struct Grant {
    bool local_only = true;  // only the program's own embedded page
    std::string window;      // the window label the grant holds for
};

struct CapabilitySet {
    std::unordered_map<std::string, std::vector<Grant>> allowed;  // command key -> grants
    std::unordered_map<std::string, std::vector<Grant>> denied;
};

// The resolved grants of the window "main", built once.
const CapabilitySet& capabilities();

// Refuses the call unless a grant of `key` holds for the calling window and page; the refusal's
// text ends in " not allowed by ACL".
std::expected<void, std::string> check_permission(const CapabilitySet& set, std::string_view key,
                                                  std::string_view window_label, bool local_page);

}  // namespace kelmora::shell
