#include "bridge_exit.hpp"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define KELMORA_BRIDGE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELMORA_BRIDGE_LEAK_CHECK 1
#endif
#endif

#ifdef KELMORA_BRIDGE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace kelmora::bridge {

namespace {

sigset_t end_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// The process ends without destructors or exit handlers, so the sanitizer's own check at exit
// never runs; this one does, while every thread still holds what it uses (only blocks nothing
// points to are reported). It does nothing unless ASAN_OPTIONS has detect_leaks=1.
void check_for_leaks() {
    std::fflush(nullptr);
#ifdef KELMORA_BRIDGE_LEAK_CHECK
    __lsan_do_leak_check();
#endif
}

}  // namespace

void take_end_signals() {
    sigset_t set = end_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int sig = 0;
        while (sigwait(&set, &sig) != 0) {
        }
        check_for_leaks();
        // Ended by the signal itself, as before the bridge took it.
        signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(sig);
        std::_Exit(128 + sig);
    }).detach();
}

void end_process(int code) {
    check_for_leaks();
    std::_Exit(code);
}

}  // namespace kelmora::bridge
