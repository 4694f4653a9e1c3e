#include "platform/process_list.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

struct NameCase {
    const char* name;
    const char* argv0;
    bool matches;
};

TEST(ProcessName, MatchesTheGameByShortNameOrArgv0InAnyLetterCase) {
    const NameCase cases[] = {
        {"lfs.exe", "", true},
        {"LFS.EXE", "", true},
        {"Lfs.Exe", "", true},
        // Under Wine the short name can be the loader's while argv[0] carries the Windows path.
        {"wine64-preload", R"(C:\Games\LFS\LFS.exe)", true},
        {"wine-preloader", "/home/me/.wine/drive_c/LFS/lfs.exe", true},
        {"wine64-preload", R"(Z:\mixed/path\Lfs.EXE)", true},
        {"x", "lfs.exe", true},
        {"lfs.exe.bak", "", false},
        {"notlfs.exe", R"(C:\LFS\notlfs.exe)", false},
        {"bash", R"(C:\LFS\lfs.exe\)", false},
        {"bash", "/usr/bin/lfs.exe --arg", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(processNameMatches(c.name, c.argv0, "lfs.exe"), c.matches) << c.name << " | " << c.argv0;
}

TEST(ProcessName, UpperCasingTouchesOnlyAsciiLetters) {
    // 0xC4 and 0xE4 are one letter in two cases in Latin-1 but must not be folded together.
    EXPECT_FALSE(processNameMatches("\xC4.exe", "", "\xE4.exe"));
    EXPECT_FALSE(processNameMatches("lfs.exe", "", ""));
}

}  // namespace
}  // namespace gw
