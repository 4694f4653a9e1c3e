/*
 * Tests describeOpenFailure, which turns the facts of a failed attempt to open a process's memory
 * into one message. Each case gives an errno value, the pid, a ptrace_scope level or none, a flag
 * for a game of another user, and the program's path. Permission errors name the reason and the
 * ways to allow access. Other errors say nothing of ptrace.
 */
#include "platform/linux/open_failure.h"

#include <cerrno>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gw {
namespace {

using ::testing::HasSubstr;

TEST(OpenFailure, PermissionTextsSayWhyAndHowToAllowIt) {
    constexpr const char* kStartFromGearwick = "To fix it, start LFS from Gearwick, or allow tracing: ";
    constexpr const char* kWiderWays = "run the program as the game's user with ptrace allowed";
    // No sysctl opens another user's game: that advice would not help.
    constexpr const char* kOtherUser = "run the program as the game's user, or give it the cap_sys_ptrace capability";
    struct Case {
        OpenFailureFacts facts;
        const char* why;
        // Only under scope 1 does a game that Gearwick starts itself open without a change to the system.
        const char* advice;
    };
    // Scope 1 with the same user offers starting LFS from Gearwick. Scopes 2 and 3 and an unknown
    // scope get the wider ways, and scope 3 is described as holding until the next restart.
    const Case cases[] = {
        {{EACCES, 42, 1, false, "/usr/bin/gearwick"}, "ptrace restriction forbids it (kernel.yama.ptrace_scope = 1)",
         kStartFromGearwick},
        {{EPERM, 42, 2, false, "/usr/bin/gearwick"}, "kernel.yama.ptrace_scope = 2", kWiderWays},
        {{EACCES, 42, 1, true, "/usr/bin/gearwick"}, "runs as another user", kOtherUser},
        {{EACCES, 42, 3, true, "/usr/bin/gearwick"}, "until the next restart", kWiderWays},
        {{EACCES, 42, std::nullopt, false, "/usr/bin/gearwick"}, "permission denied", kWiderWays},
    };
    for (const auto& c : cases) {
        const std::string text = describeOpenFailure(c.facts);
        EXPECT_THAT(text, HasSubstr("cannot open the memory of process 42")) << text;
        EXPECT_THAT(text, HasSubstr(c.why)) << text;
        EXPECT_THAT(text, HasSubstr(c.advice)) << text;
        // Every permission message gives the setcap command with the program's own path.
        EXPECT_THAT(text, HasSubstr("setcap cap_sys_ptrace=ep /usr/bin/gearwick")) << text;
        if (c.advice == kOtherUser) {
            EXPECT_THAT(text, ::testing::Not(HasSubstr("sysctl")));
        }
        if (c.advice != kStartFromGearwick) {
            EXPECT_THAT(text, ::testing::Not(HasSubstr("start LFS from Gearwick")));
        }
    }
    EXPECT_THAT(describeOpenFailure({EACCES, 42, 1, false, "/usr/bin/gearwick"}),
                HasSubstr("sudo sysctl kernel.yama.ptrace_scope=0, or sudo setcap cap_sys_ptrace=ep /usr/bin/gearwick."));
}

TEST(OpenFailure, OtherErrorsGiveNoPermissionAdvice) {
    // ENOENT is read as the process having ended. EMFILE is also an error that brings no ptrace
    // advice.
    const std::string ended = describeOpenFailure({ENOENT, 7, 1, false, "p"});
    EXPECT_THAT(ended, HasSubstr("the process has ended"));
    EXPECT_THAT(ended, ::testing::Not(HasSubstr("ptrace")));
    EXPECT_THAT(describeOpenFailure({EMFILE, 7, 1, false, "p"}), ::testing::Not(HasSubstr("ptrace")));
}

}  // namespace
}  // namespace gw
