#pragma once
// A program that writes and then dies without a chance to tidy up: a child process runs the
// normal start-up on a data directory, makes its writes through the dispatch, reports that they
// were answered and is then killed with SIGKILL. Call it before the test starts any thread.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/fixture.hpp"

namespace kelmora::testing {

inline void write_then_kill(const std::filesystem::path& data_dir,
                            const std::function<bool(Backend&)>& writes) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        char answer = '0';
        try {
            // Never destroyed: a clean close would fold the log into the file.
            auto* b = new Backend(data_dir);
            answer = writes(*b) ? '1' : '0';
        } catch (...) {
        }
        (void)!write(fds[1], &answer, 1);
        for (;;) pause();
    }
    close(fds[1]);
    char answer = 0;
    ssize_t n = read(fds[0], &answer, 1);
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n != 1 || answer != '1')
        throw std::runtime_error("the child's writes failed");
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        throw std::runtime_error("the child was not killed");
}

inline std::uintmax_t size_or_zero(const std::filesystem::path& p) {
    std::error_code ec;
    auto n = std::filesystem::file_size(p, ec);
    return ec ? 0 : n;
}

}  // namespace kelmora::testing
