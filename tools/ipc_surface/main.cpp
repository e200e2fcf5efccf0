// Writes one generated file of ui/src/ipc/ to standard output, read from the command table and
// the event table:
//   (none)          commands.ts: the commands, the arguments each takes and their keys
//   --records       command_records.ts: the records those arguments are
//   --results       command_results.ts: what each command answers and the records in it
//   --client        client.ts: one typed function per command
//   --events        event_surface.ts: the events' names and payloads
//   --enumerations  enumerations.ts: each enumeration as a list of its texts and a type
//   --changes       changes.ts: the record families each command and event changes
// Run by scripts/generate_ipc_surface.sh; the tests Surface.*FileIsCurrent compare its output
// with the checked-in files.
#include <cctype>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ai/dump_stream.hpp"
#include "ai/service.hpp"
#include "backup/create.hpp"
#include "command_table.hpp"
#include "event_table.hpp"
#include "ipc/command.hpp"
#include "ipc/surface.hpp"
#include "record_families.hpp"

namespace {

constexpr std::string_view kDoNotEdit = "Do not edit: run scripts/generate_ipc_surface.sh";

// Whether `name` stands in `text` as a whole word.
bool names(std::string_view text, std::string_view name) {
    auto word = [&](std::size_t i) {
        return i < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_');
    };
    for (std::size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + 1))
        if ((at == 0 || !word(at - 1)) && !word(at + name.size()))
            return true;
    return false;
}

// `import type { … } from "<from>";` for the keys of `known` that `text` names, or nothing.
template <class Map>
std::string imports(std::string_view text, const Map& known, std::string_view from,
                    const std::set<std::string, std::less<>>& skip = {}) {
    std::string list;
    for (const auto& [name, body] : known)
        if (!skip.contains(name) && names(text, name))
            list += "  " + name + ",\n";
    if (list.empty())
        return "";
    const std::string tail = "} from \"" + std::string(from) + "\";\n";
    // One line when it fits the formatter's width, else one name a line.
    std::string line;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = list.find(",\n", at);
        line += (line.empty() ? "" : ", ") + list.substr(at + 2, end - at - 2);
        at = end + 2;
    }
    line = "import type { " + line + " " + tail;
    return line.size() <= 111 ? line : "import type {\n" + list + tail;
}

// ["a", "b"] from "a, b".
std::string family_list(std::string_view families) {
    std::string out;
    kelmora::for_each_listed(families, [&](std::string_view name) {
        out += (out.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    });
    return "[" + out + "]";
}

// "list_actions" -> "listActions"
std::string camel_case(std::string_view name) {
    std::string out;
    bool up = false;
    for (char c : name) {
        if (c == '_') {
            up = true;
            continue;
        }
        out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        up = false;
    }
    return out;
}

// "BlockerType" -> "BLOCKER_TYPES", "ActionStatus" -> "ACTION_STATUSES"
std::string list_name(std::string_view type) {
    std::string out;
    for (std::size_t i = 0; i < type.size(); ++i) {
        if (i > 0 && std::isupper(static_cast<unsigned char>(type[i])))
            out += '_';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(type[i])));
    }
    return out + (out.ends_with('S') ? "ES" : "S");
}

// `export const f = (params) => body`, laid out as the page's formatter lays it out: on one
// line, else broken after the arrow, else one parameter a line.
std::string client_function(const std::string& name, const std::vector<std::string>& params,
                            const std::string& body) {
    constexpr std::size_t width = 110;
    std::string joined;
    for (std::size_t i = 0; i < params.size(); ++i) joined += (i ? ", " : "") + params[i];
    const std::string head = "export const " + name + " = (" + joined + ") =>";
    if (head.size() + 1 + body.size() <= width)
        return head + " " + body + "\n";
    if (head.size() <= width)
        return head + "\n  " + body + "\n";
    std::string out = "export const " + name + " = (\n";
    for (const auto& param : params) out += "  " + param + ",\n";
    return out + ") => " + body + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    using namespace kelmora;
    ipc::Surface surface, answers{.results = true, .records = {}};
    std::string names_list, args, keys, results, client;
    for (const auto& spec : command_table()) {
        std::string name(spec.name);
        const std::string result = spec.page_result(answers);
        results += "  " + name + ": " + result + ";\n";
        names_list += "  \"" + name + "\",\n";
        std::string members, list;
        const auto page_args = spec.page_args(spec, surface);
        std::vector<std::string> params;
        for (const auto& arg : page_args) {
            members += (members.empty() ? "" : "; ") + arg.member;
            list += (list.empty() ? "\"" : ", \"") + arg.key + "\"";
            params.push_back(arg.member);
        }
        // An argument that may be left out is an optional parameter only behind the last
        // required one; before it the caller passes undefined.
        bool required_after = false;
        for (auto it = params.rbegin(); it != params.rend(); ++it) {
            auto mark = it->find("?: ");
            if (mark == std::string::npos || mark != it->find(':') - 1)
                required_after = true;
            else if (required_after)
                *it = it->substr(0, mark) + it->substr(mark + 1) + " | undefined";
        }
        std::string joined, keys_object;
        for (std::size_t i = 0; i < params.size(); ++i) {
            joined += (i ? ", " : "") + params[i];
            keys_object += (i ? ", " : "") + page_args[i].key;
        }
        client += client_function(
            camel_case(name), params,
            "invoke(\"" + name + "\"" + (params.empty() ? "" : ", { " + keys_object + " }") + ");");
        args += "  " + name + ": " +
                (members.empty() ? "Record<string, never>" : "{ " + members + " }") + ";\n";
        keys += "  " + name + ": [" + list + "],\n";
    }

    if (mode == "--changes") {
        std::string families, commands, events;
        for (auto family : kRecordFamilies) families += "  \"" + std::string(family) + "\",\n";
        for (const auto& spec : command_table())
            if (!spec.changes.empty())
                commands +=
                    "  " + std::string(spec.name) + ": " + family_list(spec.changes) + ",\n";
        std::apply(
            [&](const auto&... event) {
                ((events += event.changes.empty() ? ""
                                                  : "  \"" + std::string(event.name) + "\": " +
                                                        family_list(event.changes) + ",\n"),
                 ...);
            },
            kEventTable);
        std::cout << "// The record families each backend command and event changes, written by "
                     "tools/ipc_surface\n"
                     "// from the command table and the event table. "
                  << kDoNotEdit << ".\n"
                  << "import type { BackendCommand } from \"./commands\";\n"
                     "import type { BackendEventName } from \"./event_surface\";\n\n"
                     "// The kinds of record the page holds, each in one store.\n"
                     "export const RECORD_FAMILIES = [\n"
                  << families
                  << "] as const;\n"
                     "export type RecordFamily = (typeof RECORD_FAMILIES)[number];\n\n"
                     "// What a successful call changes, the family its answer is first.\n"
                     "export const COMMAND_CHANGES: { readonly [C in BackendCommand]?: readonly "
                     "RecordFamily[] } = {\n"
                  << commands
                  << "};\n\n"
                     "// What the backend changed before it sent the event.\n"
                     "export const EVENT_CHANGES: { readonly [E in BackendEventName]?: readonly "
                     "RecordFamily[] } = {\n"
                  << events << "};\n";
        return 0;
    }
    if (mode == "--results") {
        std::string body;
        for (const auto& [name, text] : answers.records) body += "\n" + text;
        body +=
            "\n// The JSON each command resolves with (null for none).\n"
            "export interface CommandResult {\n" +
            results + "}\n";
        std::cout << "// What the backend's commands answer with, and the records in it, written "
                     "by tools/ipc_surface\n"
                     "// from the command table's return types. "
                  << kDoNotEdit << ".\n"
                  << imports(body, answers.enumerations, "./enumerations") << body;
        return 0;
    }
    if (mode == "--records") {
        std::string body;
        for (const auto& [name, text] : surface.records) body += "\n" + text;
        std::cout << "// The records the backend's commands take as arguments, written by "
                     "tools/ipc_surface from\n"
                     "// their C++ declarations. "
                  << kDoNotEdit << ".\n"
                  << imports(body, surface.enumerations, "./enumerations") << body;
        return 0;
    }
    if (mode == "--client") {
        std::cout
            << "// One typed function per backend command, named as the command in camelCase, "
               "taking its\n"
               "// arguments in the order the command decodes them. Written by "
               "tools/ipc_surface from the\n"
               "// command table. "
            << kDoNotEdit << ".\n"
            << imports(client, surface.records, "./command_records")
            << imports(client, surface.enumerations, "./enumerations")
            << "import { invoke } from \"./shell\";\n\n"
            << client;
        return 0;
    }

    // The events' payloads are written as the JSON writer writes them, as results are; the
    // records the commands' results hold already come from command_results.ts.
    std::set<std::string, std::less<>> result_records;
    for (const auto& [name, text] : answers.records) result_records.insert(name);
    std::string event_names, event_payloads;
    std::apply(
        [&](const auto&... event) {
            ((event_names += "  \"" + std::string(event.name) + "\",\n",
              event_payloads +=
              "  \"" + std::string(event.name) + "\": " +
              ipc::ts_type<typename std::remove_cvref_t<decltype(event)>::payload_type>(answers) +
              ";\n"),
             ...);
        },
        kEventTable);

    if (mode == "--events") {
        std::string body;
        for (const auto& [name, text] : answers.records)
            if (!result_records.contains(name))
                body += "\n" + text;
        body += "\nexport const BACKEND_EVENTS = [\n" + event_names +
                "] as const;\n\n"
                "export type BackendEventName = (typeof BACKEND_EVENTS)[number];\n\n"
                "// The payload each event carries.\n"
                "export interface BackendEvents {\n" +
                event_payloads + "}\n";
        std::set<std::string, std::less<>> own;
        for (const auto& [name, text] : answers.records)
            if (!result_records.contains(name))
                own.insert(name);
        std::cout << "// The events the backend sends the page and their payloads, written by "
                     "tools/ipc_surface from\n"
                     "// the event table (src/event_table.hpp). "
                  << kDoNotEdit << ".\n"
                  << imports(body, answers.records, "./command_results", own)
                  << imports(body, answers.enumerations, "./enumerations") << body;
        return 0;
    }
    if (mode == "--enumerations") {
        auto all = surface.enumerations;
        all.insert(answers.enumerations.begin(), answers.enumerations.end());
        std::cout << "// Every enumeration the backend sends or takes: the list of its texts, in "
                     "the order of its\n"
                     "// C++ declaration, and its type. Written by tools/ipc_surface.\n"
                     "// "
                  << kDoNotEdit << ".\n";
        for (const auto& [name, texts] : all) {
            std::string list;
            for (const auto& text : texts) list += (list.empty() ? "\"" : ", \"") + text + "\"";
            const std::string constant = list_name(name);
            std::cout << "\nexport const " << constant << " = [" << list << "] as const;\n"
                      << "export type " << name << " = (typeof " << constant << ")[number];\n";
        }
        return 0;
    }

    std::cout
        << "// Every backend command the page can call and the arguments each takes, written by\n"
           "// tools/ipc_surface from the command table (src/command_table.cpp) and the records\n"
           "// it decodes. Do not edit: run scripts/generate_ipc_surface.sh after changing the "
           "table.\n"
        << imports(args, surface.records, "./command_records")
        << imports(args, surface.enumerations, "./enumerations") << "\n"
        << "export const BACKEND_COMMANDS = [\n"
        << names_list << "] as const;\n\n"
        << "export type BackendCommand = (typeof BACKEND_COMMANDS)[number];\n\n"
        << "// Commands of the shell's plugins: \"plugin:<plugin>|<command>\", checked by the "
           "permission set.\n"
        << "export type PluginCommand = `plugin:${string}|${string}`;\n\n"
        << "export type Command = BackendCommand | PluginCommand;\n\n"
        << "// The arguments each command takes, under the keys the page sends them by.\n"
        << "export interface CommandArgs {\n"
        << args << "}\n\n"
        << "// The same keys at run time, in the order the command decodes them.\n"
        << "export const COMMAND_KEYS = {\n"
        << keys
        << "} as const satisfies { readonly [C in BackendCommand]: readonly (keyof "
           "CommandArgs[C])[] };\n";
    return 0;
}
