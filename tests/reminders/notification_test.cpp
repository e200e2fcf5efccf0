// The reminder pass against a real notification service on a private D-Bus session.
#include <regex>

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "reminders/loop.hpp"
#include "support/desktop_session.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "util.hpp"

namespace kelmora::reminders {
namespace {

using namespace std::chrono_literals;
using testing::Backend;
namespace json = boost::json;

shell::HeadlessShell::Options desktop_notifications() {
    shell::HeadlessShell::Options o;
    o.desktop_notifications = true;
    return o;
}

// Inserts the row directly instead of calling `create_reminder`. A time one minute back makes it
// due at the next pass.
std::int64_t due_reminder(const Backend& b, const char* title) {
    auto action = testing::add_action(b, title);
    return testing::insert_row(b, "INSERT INTO reminders (action_id, remind_at) VALUES (?1, ?2)",
                               action, testing::local_text(-60));
}

TEST(ReminderNotification, DueReminderReachesTheDesktop) {
    testing::DesktopSession desktop;
    // Without a working private session the checks below would mean nothing, so the test stops
    // here and shows the reason.
    ASSERT_EQ(desktop.failure(), "");
    testing::TempDir dir;
    std::int64_t id = 0;
    {
        // This back end runs without desktop notifications and is gone before the next one starts,
        // which leaves the firing to the second start.
        Backend before(dir.path());
        id = due_reminder(before, "<b>Ship</b> & go");
    }
    // The next start's first pass fires it through libnotify.
    testing::LogCapture logs;
    Backend b(dir.path(), desktop_notifications());
    // The call is seen through a monitor of the bus and may show up some time after the
    // constructor returns, hence the wait.
    ASSERT_TRUE(desktop.wait_for_monitored("member=Notify", 20s)) << desktop.monitored();
    // Cuts off the earlier bus traffic, so that the text begins with the arguments of `Notify` and
    // `starts_with` can check their order.
    std::string call = desktop.monitored().substr(desktop.monitored().find("member=Notify"));
    EXPECT_NE(call.find("string \"提醒\""), std::string::npos) << call;
    // The server knows the program by its desktop entry: its name, icon and entry id.
    EXPECT_TRUE(
        call.starts_with("member=Notify\n   string \"Kelmora\"\n   uint32 0\n   string "
                         "\"com.kelmora.app\"\n"))
        << call;
    EXPECT_TRUE(std::regex_search(
        call, std::regex(R"(string "desktop-entry"\s+variant\s+string "com\.kelmora\.app")")))
        << call;
    // The daemon reads body markup, so the title's markup arrives escaped and shows as typed.
    EXPECT_NE(call.find("string \"&lt;b&gt;Ship&lt;/b&gt; &amp; go\""), std::string::npos) << call;

    std::vector<std::string> events;
    for (const auto& e : b.shell().emitted())
        if (e.event == "reminder-triggered")
            events.push_back(e.payload);
    ASSERT_EQ(events.size(), 1u);
    // Only the notification body is escaped; the event carries the title as it was typed.
    EXPECT_EQ(json::parse(events[0]).at("action_title"), "<b>Ship</b> & go");
    auto rows =
        b.call("list_reminder_logs", R"({"page":0,"pageSize":20})").value().at("logs").as_array();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("reminder_id"), id);
    for (const auto& line : logs.lines()) EXPECT_FALSE(line.error) << line.message;
}

TEST(ReminderNotification, MissingSessionBusFailsOnlyTheNotification) {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied into a string, because `setenv` may invalidate the pointer that `getenv` returned.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    testing::TempDir dir;
    // The path lies in a fresh temporary directory where no socket exists, so connecting to the
    // bus fails.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.path() / "no-bus").string()).c_str(),
           1);
    testing::LogCapture logs;
    Backend b({}, desktop_notifications());
    auto id = due_reminder(b, "Renew the passport");
    auto pass = check_due_reminders(b.app());
    // The pass as a whole succeeds: the event is sent and the history row written although the
    // notification could not be shown.
    EXPECT_TRUE(pass) << pass.error();
    EXPECT_EQ(b.shell().emitted().size(), 1u);
    EXPECT_EQ(b.call("list_reminder_logs", R"({"page":0,"pageSize":20})").value().at("total"), 1);
    auto lines = logs.messages(kReminderTarget);
    // Only the start of the line is compared, since the rest is the error text of the failed
    // notification.
    auto failed = cat("Failed to show notification for reminder ", id, ": ");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.starts_with(failed); }));
    // The environment belongs to the whole process, so later tests would inherit the dead address.
    // A variable that was unset is removed again, not left empty. The checks above are EXPECTs,
    // and a failed one does not return before this point.
    if (saved)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace kelmora::reminders
