// Writes ui/src/ipc/commands.ts (the page's list of the backend's commands and the arguments each
// takes), with --records ui/src/ipc/command_records.ts (the records those arguments are), or with
// --results ui/src/ipc/command_results.ts (what each command answers and the records in it), all
// read from the command table. Run by scripts/generate_ipc_surface.sh; the tests
// Surface.*FileIsCurrent compare its output with the checked-in files.
#include <cctype>
#include <iostream>
#include <string>
#include <string_view>

#include "command_table.hpp"
#include "ipc/command.hpp"
#include "ipc/surface.hpp"

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const bool records = mode == "--records";
    using namespace kelmora;
    ipc::Surface surface, answers{.results = true, .records = {}};
    std::string names, args, keys, results;
    for (const auto& spec : command_table()) {
        std::string name(spec.name);
        results += "  " + name + ": " + spec.page_result(answers) + ";\n";
        names += "  \"" + name + "\",\n";
        std::string members, list;
        for (const auto& arg : spec.page_args(spec, surface)) {
            members += (members.empty() ? "" : "; ") + arg.member;
            list += (list.empty() ? "\"" : ", \"") + arg.key + "\"";
        }
        args += "  " + name + ": " +
                (members.empty() ? "Record<string, never>" : "{ " + members + " }") + ";\n";
        keys += "  " + name + ": [" + list + "],\n";
    }
    if (mode == "--results") {
        std::cout
            << "// What the backend's commands answer with, and the records in it, written by "
               "tools/ipc_surface\n"
               "// from the command table's return types. Do not edit: run "
               "scripts/generate_ipc_surface.sh.\n";
        for (const auto& [name, body] : answers.records) std::cout << "\n" << body;
        std::cout << "\n// The JSON each command resolves with (null for none).\n"
                  << "export interface CommandResult {\n"
                  << results << "}\n";
        return 0;
    }
    if (records) {
        std::cout
            << "// The records the backend's commands take as arguments, written by "
               "tools/ipc_surface from\n"
               "// their C++ declarations. Do not edit: run scripts/generate_ipc_surface.sh.\n";
        for (const auto& [name, body] : surface.records) std::cout << "\n" << body;
        return 0;
    }
    // Only the records an argument names itself; the ones inside them come with them.
    auto named = [&](const std::string& name) {
        for (std::size_t at = args.find(name); at != std::string::npos;
             at = args.find(name, at + 1)) {
            auto word = [&](std::size_t i) {
                return i < args.size() &&
                       (std::isalnum(static_cast<unsigned char>(args[i])) || args[i] == '_');
            };
            if ((at == 0 || !word(at - 1)) && !word(at + name.size()))
                return true;
        }
        return false;
    };
    std::string imports;
    for (const auto& [name, body] : surface.records)
        if (named(name))
            imports += "  " + name + ",\n";
    std::cout
        << "// Every backend command the page can call and the arguments each takes, written by\n"
           "// tools/ipc_surface from the command table (src/command_table.cpp) and the records\n"
           "// it decodes. Do not edit: run scripts/generate_ipc_surface.sh after changing the "
           "table.\n"
        << "import type {\n"
        << imports << "} from \"./command_records\";\n\n"
        << "export const BACKEND_COMMANDS = [\n"
        << names << "] as const;\n\n"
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
