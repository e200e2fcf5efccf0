/*
 * Asks dpkg-query which package owns a path and reduces its printed answer to a name.
 * owning_package tries the path as given and then its resolved form; search runs one child process
 * for each and collects its output through a pipe. The exit code decides the outcome, and the text
 * supplies only the name or the error detail.
 */
#include "update/package_owner.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/unique_fd.hpp"
#include "util.hpp"

extern char** environ;

namespace kelmora::update {

namespace {

// dpkg-query takes a path with any of these as a pattern; escaped, it matches the path alone.
std::string literal_pattern(std::string_view path) {
    // The backslash is escaped too, as it is the escape character itself: "/opt/a[1]" becomes
    // "/opt/a\[1]".
    std::string out;
    for (char c : path) {
        if (c == '*' || c == '?' || c == '[' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

struct QueryResult {
    int exit_code = 0;
    std::string output;  // standard output and error together
};

// Runs `dpkg-query --search PATTERN` (no shell: the pattern is one argument); nullopt when
// there is no dpkg-query on PATH.
std::expected<std::optional<QueryResult>, std::string> search(const std::string& pattern) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the program started. The copies that dup2 places
    // on standard output and error do not carry the flag and stay open there.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::unexpected(cat("cannot make a pipe: ", std::strerror(errno)));
    UniqueFd from_child(fds[0]), to_parent(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, to_parent.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, to_parent.get(), STDERR_FILENO);
    std::string program = "dpkg-query", option = "--search", argument = pattern;
    char* argv[] = {program.data(), option.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading, or the read loop would never see the end
    // of the output.
    to_parent.close();
    if (rc == ENOENT)
        return std::optional<QueryResult>();
    if (rc != 0)
        return std::unexpected(cat("cannot start dpkg-query: ", std::strerror(rc)));
    QueryResult result;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(from_child.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Beyond 64 KiB the output is still read but thrown away, because a full pipe would block
        // the child and the wait below would never return.
        if (result.output.size() < 64 * 1024)
            result.output.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return std::unexpected(std::string("dpkg-query did not end normally"));
    result.exit_code = WEXITSTATUS(status);
    return std::optional<QueryResult>(std::move(result));
}

std::string_view first_line(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

// The package of an answer line "name: /path" ("a, b: /path" when several share it); the
// lines of a diversion are skipped.
std::string owner_in(std::string_view output) {
    while (!output.empty()) {
        std::string_view line = first_line(output);
        // The extra 1 skips the line end; the minimum covers a last line that has none.
        output.remove_prefix(std::min(output.size(), line.size() + 1));
        if (line.starts_with("diversion by ") || line.starts_with("dpkg-query:"))
            continue;
        // The search is for a colon with a space, so "libc6:amd64: /lib/x" gives "libc6:amd64"
        // with its architecture.
        if (auto colon = line.find(": "); colon != std::string_view::npos && colon > 0)
            return std::string(line.substr(0, colon));
    }
    // Reached only after a successful query, so the file is owned even though no line gave a name.
    return "an installed package";
}

}  // namespace

std::expected<std::optional<std::string>, std::string> owning_package(
    const std::filesystem::path& path) {
    std::vector<std::filesystem::path> asked{path};
    std::error_code ec;
    // dpkg knows a file by the path its package recorded, which can differ from the one given when
    // a folder is a symbolic link. If resolving fails, only the given path is asked.
    if (auto resolved = std::filesystem::canonical(path, ec); !ec && resolved != path)
        asked.push_back(resolved);
    for (const auto& p : asked) {
        auto answer = search(literal_pattern(p.native()));
        if (!answer)
            return std::unexpected(answer.error());
        if (!*answer)
            return std::optional<std::string>();
        const QueryResult& r = **answer;
        if (r.exit_code == 0)
            return std::optional<std::string>(owner_in(r.output));
        // Exit code 1 means that no package matched, so the loop goes on to the next path. Other
        // codes are real failures and must not pass for "not owned".
        if (r.exit_code != 1)
            return std::unexpected(
                cat("dpkg-query ended with ", r.exit_code, ": ", first_line(r.output)));
    }
    return std::optional<std::string>();
}

}  // namespace kelmora::update
