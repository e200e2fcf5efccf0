/*
 * Runs a callback through the context-thread builder and checks where it ran and what came back:
 * the built value on success, an error value when the callback throws.
 */
#include "shell/app_context.hpp"

#include <pthread.h>

#include <stdexcept>

#include <gtest/gtest.h>

namespace kelmora {
namespace {

TEST(ContextThread, BuildsOnAThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    pthread_t builder{};
    auto got = shell::build_on_context_thread([&] {
        pthread_attr_t attr;
        // Reads the attributes of the running thread, so the size compared below is that of the
        // callback's own stack.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        builder = pthread_self();
        shell::AppContext c;
        c.csp = "built";
        return c;
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->csp, "built");
    EXPECT_GE(stack, shell::kContextStackSize);
    EXPECT_FALSE(pthread_equal(builder, pthread_self()));
}

TEST(ContextThread, AnAbnormalEndIsReportedNotThrown) {
    auto got = shell::build_on_context_thread(
        []() -> shell::AppContext { throw std::runtime_error("boom"); });
    ASSERT_FALSE(got);
    EXPECT_FALSE(got.error().thread_not_created);
}

}  // namespace
}  // namespace kelmora
