/*
 * Starts real programs through the system launcher to check four things. Words reach the program
 * as separate arguments with no shell. The child starts in the requested folder and appends its
 * output to the log file. A failure to start comes back as text, and the child runs in a session
 * of its own. launch answers at once with a pid or an error, and an ended child is reported later
 * through collectEnded, which waitForEnd polls.
 */
#include "platform/process_launcher.h"

#include "files/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace gw {
namespace {

using test::readText;
using test::TempFolder;

// Waits for the launcher to see `pid` end; nothing after ten seconds.
std::optional<EndedProcess> waitForEnd(ProcessLauncher& launcher, ProcessId pid) {
    // 1000 rounds of 10 ms give the ten seconds. Ended processes with other pids are passed over.
    for (int i = 0; i < 1000; ++i) {
        for (EndedProcess& ended : launcher.collectEnded())
            if (ended.pid == pid) return ended;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(ForkExecLauncher, ArgumentsArriveExactlyAsGivenAndTheOutputGoesToTheFile) {
    TempFolder folder;
    const auto launcher = makeSystemLauncher();
    // printf repeats its format for each remaining argument, so every word prints on its own
    // bracketed line. The empty word prints as [], and the shell characters and --wait arrive
    // unchanged.
    const std::vector<std::string> words = {"printf", "[%s]\\n", "two words", "\"quoted\"", "it's",
                                            "$HOME",  "*",       "",          "a;b|c",    "--wait"};
    const LaunchResult result = launcher->launch({words, folder.path(), folder / "out.log"});
    ASSERT_TRUE(result.pid) << result.error;
    const auto ended = waitForEnd(*launcher, *result.pid);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->how, "exit code 0");
    EXPECT_FALSE(ended->failed);
    EXPECT_EQ(readText(folder / "out.log"), "[two words]\n[\"quoted\"]\n[it's]\n[$HOME]\n[*]\n[]\n[a;b|c]\n[--wait]\n");
}

TEST(ForkExecLauncher, StartsInTheFolderAndAddsToTheLog) {
    TempFolder folder;
    // The existing "before" line must survive, which shows the log is appended to rather than
    // replaced.
    test::writeText(folder / "out.log", "before\n");
    const auto launcher = makeSystemLauncher();
    // A program named with a folder is found from the folder it starts in.
    std::filesystem::create_directory(folder / "bin");
    // where is a link to /bin/pwd, so the log ends up holding the folder the child started in.
    std::filesystem::create_symlink("/bin/pwd", folder / "bin" / "where");
    const LaunchResult result = launcher->launch({{"bin/where"}, folder.path(), folder / "out.log"});
    ASSERT_TRUE(result.pid) << result.error;
    ASSERT_TRUE(waitForEnd(*launcher, *result.pid));
    // The folder is made canonical because the temporary path may contain symbolic links.
    EXPECT_EQ(readText(folder / "out.log"), "before\n" + std::filesystem::canonical(folder.path()).string() + "\n");
}

TEST(ForkExecLauncher, ACommandThatCannotStartSaysWhy) {
    TempFolder folder;
    test::writeText(folder / "not-a-program", "text");
    const auto launcher = makeSystemLauncher();
    struct Case {
        LaunchRequest request;
        std::string error;
    };
    // A bare name is searched on the PATH, while a path is used as given and reports the system's
    // reason. A missing start folder, a log file in a missing folder, and an empty word list are
    // each refused with their own text.
    const Case cases[] = {
        {{{"gw-no-such-program"}, {}, {}}, "there is no program \"gw-no-such-program\" on the PATH."},
        {{{"/no/such/lfs"}, {}, {}}, "\"/no/such/lfs\": No such file or directory."},
        {{{(folder / "not-a-program").string()}, {}, {}},
         "\"" + (folder / "not-a-program").string() + "\": Permission denied."},
        {{{"true"}, folder / "missing", {}}, "the folder \"" + (folder / "missing").string() +
                                                 "\" cannot be entered: No such file or directory."},
        {{{"true"}, {}, folder / "missing" / "out.log"},
         "its output cannot be written to \"" + (folder / "missing" / "out.log").string() +
             "\": No such file or directory."},
        {{{}, {}, {}}, "there is no program to start."},
    };
    for (const Case& c : cases) {
        const LaunchResult result = launcher->launch(c.request);
        EXPECT_FALSE(result.pid);
        EXPECT_EQ(result.error, c.error);
    }
    // A child whose exec failed has been waited for already: nothing is left to collect.
    EXPECT_TRUE(launcher->collectEnded().empty());
}

TEST(ForkExecLauncher, TheProgramRunsInASessionOfItsOwnAndItsEndIsTold) {
    const auto launcher = makeSystemLauncher();
    const LaunchResult result = launcher->launch({{"sleep", "30"}, {}, {}});
    ASSERT_TRUE(result.pid) << result.error;
    const auto pid = static_cast<pid_t>(*result.pid);
    // Neither the terminal's hang-up nor a signal to this program's process group reaches it.
    EXPECT_EQ(::getsid(pid), pid);
    EXPECT_NE(::getpgid(pid), ::getpgrp());
    EXPECT_TRUE(launcher->collectEnded().empty());

    ::kill(pid, SIGTERM);
    const auto ended = waitForEnd(*launcher, *result.pid);
    ASSERT_TRUE(ended);
    // An end by signal is told by its number and counts as failed, unlike the exit code 0 case.
    EXPECT_EQ(ended->how, "signal 15");
    EXPECT_TRUE(ended->failed);
}

}  // namespace
}  // namespace gw
