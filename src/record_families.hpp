#pragma once
// The kinds of record the page holds, by the name the command and event tables give them when
// they say what a command or an event changes. The page keeps each family in one store; after a
// command's answer or an event it reads again, in those stores, the families the table names
// (ui/src/stores/follow.ts). A name outside this list does not compile.
#include <array>
#include <string_view>

namespace kelmora {

inline constexpr std::array<std::string_view, 10> kRecordFamilies = {
    "actions",       "notes_images", "projects", "collections", "reminders",
    "reminder_logs", "progress",     "persons",  "blockers",    "references",
};

namespace detail {
// Not constexpr: reaching it while building a table stops the compilation here.
void change_names_no_record_family();
}  // namespace detail

// Calls `fn` with each name of a list "actions, reminders", in order, spaces trimmed.
template <class Fn>
constexpr void for_each_listed(std::string_view list, Fn fn) {
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(',', start);
        if (end == list.npos)
            end = list.size();
        std::string_view name = list.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        fn(name);
        start = end + 1;
    }
}

// The list, when each name is one of kRecordFamilies and none stands twice.
consteval std::string_view record_families(std::string_view list) {
    std::array<std::string_view, kRecordFamilies.size()> seen{};
    std::size_t count = 0;
    for_each_listed(list, [&](std::string_view name) {
        bool known = false;
        for (auto family : kRecordFamilies) known = known || family == name;
        for (std::size_t i = 0; i < count; ++i) known = known && seen[i] != name;
        if (!known || count == seen.size())
            detail::change_names_no_record_family();
        seen[count++] = name;
    });
    return list;
}

}  // namespace kelmora
