#include "platform/linux/procfs_process_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace gw {
namespace {

namespace fs = std::filesystem;

std::string statLine(ProcessId pid, const std::string& name, char state, std::uint64_t startTime) {
    std::string line = std::to_string(pid) + " (" + name + ") " + state;
    // Fields 4 to 21, then the start time as field 22, then a few more.
    for (int field = 4; field <= 21; ++field) line += " " + std::to_string(field);
    return line + " " + std::to_string(startTime) + " 3133440 379\n";
}

// A folder laid out like /proc with hand-made processes, so the walk and the probe can be checked
// against every case without real processes.
class FakeProcTree : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("gw-proc-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "self");  // not a process: the walk must skip it
    }
    void TearDown() override { fs::remove_all(root_); }

    void addProcess(ProcessId pid, const std::string& name, const std::string& cmdline, char state = 'S',
                    std::uint64_t startTime = 1000) {
        const fs::path folder = root_ / std::to_string(pid);
        fs::create_directories(folder);
        std::ofstream(folder / "comm") << name << '\n';
        std::ofstream(folder / "cmdline", std::ios::binary) << cmdline;
        setStat(pid, name, state, startTime);
        // A regular file stands in for the memory: an offset in it is an address.
        std::ofstream(folder / "mem", std::ios::binary) << std::string(0x100, '\0') << "0.7D";
    }
    void setStat(ProcessId pid, const std::string& name, char state, std::uint64_t startTime) {
        std::ofstream(root_ / std::to_string(pid) / "stat") << statLine(pid, name, state, startTime);
    }
    std::string root() const { return root_.string(); }

    fs::path root_;
};

TEST(ProcStat, ParsesNameStateAndStartTime) {
    const auto plain = parseProcStat(statLine(77, "lfs.exe", 'R', 123456789));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "lfs.exe");
    EXPECT_EQ(plain->state, 'R');
    EXPECT_EQ(plain->startTime, 123456789U);

    // A name may itself hold ") (" and spaces; only the last parenthesis ends it.
    const auto tricky = parseProcStat(statLine(5, "a) (b c", 'Z', 9));
    ASSERT_TRUE(tricky);
    EXPECT_EQ(tricky->name, "a) (b c");
    EXPECT_EQ(tricky->state, 'Z');
    EXPECT_EQ(tricky->startTime, 9U);

    EXPECT_FALSE(parseProcStat("12 (short) S 1 2 3"));
    EXPECT_FALSE(parseProcStat("garbage"));
}

TEST_F(FakeProcTree, FindsTheGameByArgv0AndSkipsZombiesAndOthers) {
    addProcess(10, "bash", std::string("/bin/bash\0-l\0", 13));
    addProcess(20, "lfs.exe", "", 'Z');  // ended, not yet reaped
    addProcess(30, "wine64-preload", std::string("C:\\LFS\\LFS.EXE\0/nosound\0", 24));
    ProcfsProcessList list(root());
    const auto found = list.findFirst("lfs.exe");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, 30U);
    EXPECT_EQ(found->name, "wine64-preload");
    EXPECT_EQ(found->argv0, "C:\\LFS\\LFS.EXE");

    EXPECT_FALSE(list.find(20));
    EXPECT_FALSE(list.find(99));
    EXPECT_EQ(list.find(10)->name, "bash");
    EXPECT_FALSE(list.findFirst("nothing.exe"));
}

TEST_F(FakeProcTree, AttachOpensTheMemoryAndTheProbeFollowsThatRunOnly) {
    addProcess(30, "lfs.exe", "");
    ProcfsProcessList list(root());
    auto attached = list.attach({30, "lfs.exe", ""});
    ASSERT_TRUE(attached);
    ASSERT_NE(attached->memory(), nullptr);
    EXPECT_GT(attached->handle(), 2);
    EXPECT_TRUE(attached->openFailure().empty());
    std::uint8_t version[4] = {};
    ASSERT_TRUE(attached->memory()->read(0x100, version));
    EXPECT_EQ(std::string(version, version + 4), "0.7D");
    EXPECT_TRUE(attached->stillRunningAs("lfs.exe"));
    EXPECT_FALSE(attached->stillRunningAs("other.exe"));

    // The process ran exec() and is something else now.
    setStat(30, "bash", 'S', 1000);
    EXPECT_FALSE(attached->stillRunningAs("lfs.exe"));
    // It ended and was not reaped yet.
    setStat(30, "lfs.exe", 'Z', 1000);
    EXPECT_FALSE(attached->stillRunningAs("lfs.exe"));
    // The id now belongs to a later game.
    setStat(30, "lfs.exe", 'S', 2000);
    EXPECT_FALSE(attached->stillRunningAs("lfs.exe"));
    // Gone entirely.
    fs::remove_all(root_ / "30");
    EXPECT_FALSE(attached->stillRunningAs("lfs.exe"));
}

TEST_F(FakeProcTree, AFoundGameWhoseMemoryCannotBeOpenedSaysWhy) {
    addProcess(40, "lfs.exe", "");
    fs::remove(root_ / "40" / "mem");
    ProcfsProcessList list(root());
    auto attached = list.attach({40, "lfs.exe", ""});
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->memory(), nullptr);
    EXPECT_EQ(attached->handle(), 0);
    EXPECT_NE(attached->openFailure().find("process 40"), std::string::npos);
    EXPECT_TRUE(attached->stillRunningAs("lfs.exe"));

    std::ofstream(root_ / "40" / "mem") << "x";
    EXPECT_TRUE(attached->reopenMemory());
    EXPECT_NE(attached->memory(), nullptr);
    EXPECT_TRUE(attached->openFailure().empty());
}

TEST_F(FakeProcTree, AttachGivesNothingForAProcessThatHasEnded) {
    addProcess(50, "lfs.exe", "", 'Z');
    ProcfsProcessList list(root());
    EXPECT_EQ(list.attach({50, "lfs.exe", ""}), nullptr);
    EXPECT_EQ(list.attach({51, "lfs.exe", ""}), nullptr);
}

TEST(ProcfsProcessList, SeesThisVeryProcess) {
    ProcfsProcessList list;
    const auto self = list.find(static_cast<ProcessId>(::getpid()));
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->name.empty());
    EXPECT_FALSE(self->argv0.empty());
}

}  // namespace
}  // namespace gw
