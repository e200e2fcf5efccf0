// plugin:process|restart runs the program again from the path it was started from, with its
// arguments, after the plugins were told; after an update that is the new file.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/fixture.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;

TEST(ProcessRestart, RunsTheStartedPathAgainWithItsArguments) {
    struct Case {
        const char* what;
        bool updated;          // the executable was replaced before the restart
        const char* expected;  // what the runs report, in order
    } cases[] = {
        {"same program", false,
         "run [first] [two words]\nbefore_exit\nagain [first] [two words]\n"},
        {"after an update", true,
         "run [first] [two words]\nbefore_exit\nnew [first] [two words]\n"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        // A copy, so that the build's own probe is never replaced.
        auto probe = dir.path() / "probe";
        fs::copy_file(KELMORA_RESTART_PROBE, probe);
        auto out = dir.path() / "out.txt";
        std::string env = "PROBE_OUT=" + out.string();
        if (c.updated) {
            auto script = dir.path() / "new-version";
            std::ofstream(script) << "#!/bin/sh\n{ printf new; for a in \"$@\"; do printf ' [%s]' "
                                     "\"$a\"; done; echo; } >> \"$PROBE_OUT\"\n";
            fs::permissions(script, fs::perms(0755));
            env += " PROBE_REPLACEMENT=" + script.string();
        }
        int rc = std::system((env + " " + probe.string() + " first 'two words'").c_str());
        ASSERT_TRUE(WIFEXITED(rc)) << c.what;
        EXPECT_EQ(WEXITSTATUS(rc), 0) << c.what;
        EXPECT_EQ(testing::file_text(out), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace kelmora
