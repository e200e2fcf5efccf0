/*
 * Reads the message language from the environment and the distribution's name and version from the
 * os-release file. Nothing is cached, so each call looks again.
 */
#include "base/system_info.hpp"

#include <cstdlib>
#include <fstream>

namespace kelmora {

namespace {

std::string unquote(std::string v) {
    // Removes one pair of matching quotes; a lone or mixed quote stays, and backslash escapes are
    // not decoded.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::optional<std::string> messages_locale() {
    // LC_ALL overrides the others. The first variable that is set and not empty decides, even when
    // it says C.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v)
            continue;
        std::string tag(v);
        // Drops encoding and modifier: "sr_RS@latin" becomes "sr_RS", then "sr-RS".
        tag = tag.substr(0, tag.find_first_of(".@"));
        if (tag == "C" || tag == "POSIX")
            return std::nullopt;
        for (char& ch : tag)
            if (ch == '_')
                ch = '-';
        return tag;
    }
    return std::nullopt;
}

OsRelease os_release() {
    OsRelease r;
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(file);
        if (!in)
            continue;
        std::string line;
        while (std::getline(in, line)) {
            auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            auto key = line.substr(0, eq);
            if (key == "NAME")
                r.name = unquote(line.substr(eq + 1));
            else if (key == "VERSION_ID")
                r.version = unquote(line.substr(eq + 1));
        }
        // The first file that opens is the only one read; keys it lacks keep their defaults.
        break;
    }
    return r;
}

}  // namespace kelmora
