/*
 * Gathers the application context and can run such a build on a dedicated thread with a chosen
 * stack size. The caller blocks until that thread ends, and the result or its absence comes back
 * through a job shared by the two.
 */
#include "shell/app_context.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>

#include "shell/icons.hpp"
#include "util.hpp"

namespace kelmora::shell {

AppContext build_app_context(std::span<const WebAsset> assets) {
    AppContext c;
    c.config = &app_config();
    c.capabilities = &capabilities();
    c.assets = assets;
    c.csp = content_security_policy();
    c.window_icon_pngs = window_icon_pngs();
    return c;
}

namespace {

struct Job {
    std::function<AppContext()> build;
    std::optional<AppContext> result;
};

void* run_job(void* arg) {
    auto* job = static_cast<Job*>(arg);
    pthread_setname_np(pthread_self(), "app-context");
    try {
        // An exception leaving a thread's start function would end the process, so it becomes an
        // empty result, which the caller reports as an abnormal end.
        job->result = job->build();
    } catch (...) {
        job->result.reset();
    }
    return nullptr;
}

}  // namespace

std::expected<AppContext, ContextFailure> build_on_context_thread(
    std::function<AppContext()> build) {
    // The job lives on this stack frame; the join below keeps it valid while the thread uses it.
    Job job{std::move(build), std::nullopt};
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0)
        return std::unexpected(ContextFailure{true, std::strerror(rc)});
    int rc = pthread_attr_setstacksize(&attr, kContextStackSize);
    pthread_t thread{};
    if (rc == 0)
        rc = pthread_create(&thread, &attr, &run_job, &job);
    pthread_attr_destroy(&attr);
    // pthread calls return their error code rather than setting errno.
    if (rc != 0)
        return std::unexpected(ContextFailure{true, std::strerror(rc)});
    pthread_join(thread, nullptr);
    if (!job.result)
        return std::unexpected(ContextFailure{false, {}});
    return std::move(*job.result);
}

}  // namespace kelmora::shell
