// The game link on Linux against gearwick-sim: discovery through procfs, the fd on /proc/<pid>/mem, a
// game that quits and one that starts again.
#include "game/game_link.h"
#include "game/game_memory.h"
#include "game/locations.h"
#include "game/release.h"
#include "platform/linux/procfs_process_list.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::SimProcess;

// What each of this process's fds on some /proc/<pid>/mem points at.
std::vector<std::string> openMemFiles() {
    // Collects the link target of every open fd. An fd whose link cannot be read, such as one
    // closed between listing and reading, is skipped through the error code instead of throwing.
    std::vector<std::string> targets;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = fs::read_symlink(entry.path(), error).string();
        // Only targets shaped like /proc/<pid>/mem are kept. Comparing the result with a
        // one-element vector therefore checks that exactly one such fd is open in the whole test
        // process.
        if (!error && target.starts_with("/proc/") && target.ends_with("/mem")) targets.push_back(target);
    }
    return targets;
}

// The target the kernel shows for an fd on the simulator's memory, e.g. pid 4321 gives
// "/proc/4321/mem".
std::string memPath(const SimProcess& sim) { return "/proc/" + sim.pidText() + "/mem"; }

TEST(GameLinkOnLinux, AttachesTheSimulatorAndFollowsItsEndAndARestart) {
    ProcfsProcessList processes;
    GameLink link(processes);

    SimProcess first({"--release", "7D"});
    ASSERT_TRUE(first.ready());
    // Limits discovery to this pid, so a simulator started by another test is never the one
    // attached.
    link.restrictTo(static_cast<ProcessId>(first.pid()));
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), static_cast<ProcessId>(first.pid()));
    EXPECT_EQ(detectRelease(link.memory()), builtInRelease("7D"));
    // The handle is an fd number of this process, and its /proc/self/fd entry must name this
    // simulator's mem file.
    EXPECT_EQ(fs::read_symlink("/proc/self/fd/" + std::to_string(link.handle())).string(), memPath(first));
    EXPECT_EQ(openMemFiles(), std::vector<std::string>{memPath(first)});
    EXPECT_EQ(link.hint(), "pID: " + first.pidText() + ", ProcHnd: " + std::to_string(link.handle()));
    // Discovering again while the game lives keeps the same attachment: the count stays at 1 and
    // no second fd appears.
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.attachment(), 1U);

    const auto firstHandle = link.handle();
    first.kill(SIGKILL);
    // After the kill, discovery fails but the link still reports the old pid and handle numbers.
    // The fd itself is closed, and reads through memory() no longer find a release.
    EXPECT_FALSE(link.discover());
    EXPECT_EQ(link.pid(), static_cast<ProcessId>(first.pid()));
    EXPECT_EQ(link.handle(), firstHandle);
    EXPECT_TRUE(openMemFiles().empty()) << "the fd of the ended game is closed";
    EXPECT_FALSE(detectRelease(link.memory()));

    SimProcess second({"--release", "6U"});
    ASSERT_TRUE(second.ready());
    // Equal pids would make the restart look like the first game.
    ASSERT_NE(second.pid(), first.pid());
    link.restrictTo(static_cast<ProcessId>(second.pid()));
    ASSERT_TRUE(link.discover());
    EXPECT_EQ(link.pid(), static_cast<ProcessId>(second.pid()));
    // The new game counts as the second attachment, and the old fd did not come back.
    EXPECT_EQ(link.attachment(), 2U);
    EXPECT_EQ(openMemFiles(), std::vector<std::string>{memPath(second)}) << "one fresh fd on the new game";
    EXPECT_EQ(fs::read_symlink("/proc/self/fd/" + std::to_string(link.handle())).string(), memPath(second));
    EXPECT_EQ(detectRelease(link.memory()), builtInRelease("6U"));
}

TEST(GameLinkOnLinux, AGameKilledButNotYetReapedCountsAsGone) {
    ProcfsProcessList processes;
    GameLink link(processes);
    SimProcess sim({"--release", "6R"});
    ASSERT_TRUE(sim.ready());
    link.restrictTo(static_cast<ProcessId>(sim.pid()));
    ASSERT_TRUE(link.discover());

    ::kill(sim.pid(), SIGKILL);
    siginfo_t info{};
    // Waits until it is a zombie, without reaping it.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(sim.pid()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(link.discover());
    EXPECT_TRUE(openMemFiles().empty());
}

// Nothing restricts the link here, so the walk by game name may settle on any running simulator.
TEST(GameLinkOnLinux, TheWalkFindsTheSimulatorByItsGameName) {
    SimProcess sim({"--release", "7B"});
    ASSERT_TRUE(sim.ready());
    ProcfsProcessList processes;
    const auto self = processes.find(static_cast<ProcessId>(sim.pid()));
    ASSERT_TRUE(self);
    // On failure the message shows both the process name and argv0 the match was tried against.
    EXPECT_TRUE(processNameMatches(*self, kGameExecutable)) << self->name << " | " << self->argv0;
    // Other tests may run simulators of their own; any of them is a game.
    const auto found = processes.findFirst(kGameExecutable);
    ASSERT_TRUE(found);
    EXPECT_TRUE(processNameMatches(*found, kGameExecutable));

    GameLink link(processes);
    ASSERT_TRUE(link.discover());
    EXPECT_TRUE(detectRelease(link.memory()));
}

TEST(GameLinkOnLinux, WritesReachTheReadOnlyPageOfTheSkidMarkValue) {
    SimProcess sim({"--release", "7D"});
    ASSERT_TRUE(sim.ready());
    ProcfsProcessList processes;
    GameLink link(processes);
    link.restrictTo(static_cast<ProcessId>(sim.pid()));
    ASSERT_TRUE(link.discover());

    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    const GameLocation skid = absoluteEntry(map.SkidmarkFactorSite);
    // Starts from ReadWrite so that the ReadOnly expected below can only come from what protect
    // reports.
    PageProtection previous = PageProtection::ReadWrite;
    // Four bytes cover the float stored at the site.
    ASSERT_TRUE(link.memory().memory()->protect(*map.SkidmarkFactorSite, 4, PageProtection::ReadWrite, previous));
    EXPECT_EQ(previous, PageProtection::ReadOnly);
    // The write must land through the page that was read-only, as the read-back shows.
    link.memory().writeFloat(skid, 0.25F);
    EXPECT_EQ(link.memory().readFloat(skid), 0.25F);
}

}  // namespace
}  // namespace gw
