// An event leaves only with the payload its entry names: another type does not compile.
#include <gtest/gtest.h>

#include <string>

#include "ai/dump_stream.hpp"
#include "ai/service.hpp"
#include "backup/create.hpp"
#include "event_table.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

// The call inside requires is only checked for validity and never run. A payload that does not fit
// makes the concept false and does not stop the build, so refusals can be asserted too.
template <class E, class P>
concept Emits = requires(const AppHandle& app, const E& event, const P& payload) {
    emit_event(app, event, payload);
};

static_assert(Emits<decltype(events::kBackupFailed), BackupFailedPayload>);
static_assert(!Emits<decltype(events::kBackupFailed), ai::StreamErrorPayload>);
static_assert(!Emits<decltype(events::kAiReportError), ai::StreamTextPayload>);
static_assert(!Emits<decltype(events::kBackupCompleted), BackupFailedPayload>);
// This event carries no data, so even a plain string is refused; the test below sends it with
// Unit.
static_assert(!Emits<decltype(events::kOpenQuickCapture), std::string>);
static_assert(Emits<decltype(events::kDumpParseDone), ai::DumpParseDonePayload>);

TEST(EventTable, AnEventGoesOutUnderItsNameWithItsPayloadAsTheWriterWritesIt) {
    testing::Backend b;
    emit_event(b.app(), events::kAiReportError, ai::StreamErrorPayload{"s1", "AI 请求失败: x"});
    emit_event(b.app(), events::kOpenQuickCapture, Unit{});
    auto sent = b.shell().emitted();
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].event, "ai-report-error");
    EXPECT_EQ(sent[0].payload, R"({"sessionId":"s1","error":"AI 请求失败: x"})");
    EXPECT_EQ(sent[1].event, "open-quick-capture");
    // Unit is written as JSON null.
    EXPECT_EQ(sent[1].payload, "null");
}

}  // namespace
}  // namespace kelmora
