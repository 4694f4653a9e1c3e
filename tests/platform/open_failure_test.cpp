#include "platform/linux/open_failure.h"

#include <cerrno>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gw {
namespace {

using ::testing::HasSubstr;

TEST(OpenFailure, PermissionTextsSayWhyAndHowToAllowIt) {
    struct Case {
        OpenFailureFacts facts;
        const char* why;
    };
    const Case cases[] = {
        {{EACCES, 42, 1, false, "/usr/bin/gearwick"}, "ptrace restriction forbids it (kernel.yama.ptrace_scope = 1)"},
        {{EPERM, 42, 2, false, "/usr/bin/gearwick"}, "kernel.yama.ptrace_scope = 2"},
        {{EACCES, 42, 0, true, "/usr/bin/gearwick"}, "runs as another user"},
        {{EACCES, 42, 3, true, "/usr/bin/gearwick"}, "until the next restart"},
        {{EACCES, 42, std::nullopt, false, "/usr/bin/gearwick"}, "permission denied"},
    };
    for (const auto& c : cases) {
        const std::string text = describeOpenFailure(c.facts);
        EXPECT_THAT(text, HasSubstr("cannot open the memory of process 42")) << text;
        EXPECT_THAT(text, HasSubstr(c.why)) << text;
        EXPECT_THAT(text, HasSubstr("run the program as the game's user with ptrace allowed")) << text;
        EXPECT_THAT(text, HasSubstr("cap_sys_ptrace")) << text;
        EXPECT_THAT(text, HasSubstr("setcap cap_sys_ptrace=ep /usr/bin/gearwick")) << text;
    }
}

TEST(OpenFailure, OtherErrorsGiveNoPermissionAdvice) {
    const std::string ended = describeOpenFailure({ENOENT, 7, 1, false, "p"});
    EXPECT_THAT(ended, HasSubstr("the process has ended"));
    EXPECT_THAT(ended, ::testing::Not(HasSubstr("ptrace")));
    EXPECT_THAT(describeOpenFailure({EMFILE, 7, 1, false, "p"}), ::testing::Not(HasSubstr("ptrace")));
}

}  // namespace
}  // namespace gw
