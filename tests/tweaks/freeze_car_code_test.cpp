// The freeze-car code file shared by every Gearwick program of the user: two programs that learn the
// code of different builds at the same moment both keep theirs.
#include "tweaks/freeze_car_code.h"

#include <gtest/gtest.h>

#include "files/temp_folder.h"
#include "support/programs_at_once.h"

namespace gw {
namespace {

constexpr int kPrograms = 3;
constexpr int kBuildsEach = 40;

ImageFingerprint buildOf(int program, int n) {
    return {static_cast<std::uint32_t>(0x5F000000 + program * 1000 + n), 0x00300000};
}

FreezeSiteBytes codeOf(int program, int n) {
    const auto tag = static_cast<std::uint8_t>(program * kBuildsEach + n);
    return {{{0x89, 0x44, 0x24, 0x10, tag, 0x01}, {0x8B, 0x45, 0x08, tag, 0x00, 0x02}, {0xD9, 0x46, tag, 0, 0, 3}}};
}

TEST(FreezeCarCodeFile, ProgramsAddingBuildsAtOnceLoseNoneAndLeaveNoTornFile) {
    test::TempFolder folder;
    const std::filesystem::path file = folder / kFreezeCarCodeFileName;
    const int failed = testing::runProgramsAtOnce(kPrograms, [&file](int program) {
        // Each program read the file once at its start, as a real one does, and learns as it goes.
        FreezeCarCode code(file);
        int failures = 0;
        for (int n = 0; n < kBuildsEach; ++n) {
            if (code.remember("7D", buildOf(program, n), codeOf(program, n))) ++failures;
            // Every moment's file is whole: another program reading it finds what it held before.
            FreezeCarCode reader(file);
            if (n > 0 && reader.ownBytes("7D", buildOf(program, n - 1)) != codeOf(program, n - 1)) {
                ++failures;
            }
        }
        return failures == 0;
    });
    EXPECT_EQ(failed, 0);

    const FreezeCarCode reread(file);
    for (int program = 0; program < kPrograms; ++program) {
        for (int n = 0; n < kBuildsEach; ++n) {
            EXPECT_EQ(reread.ownBytes("7D", buildOf(program, n)), codeOf(program, n))
                << "program " << program << ", build " << n;
        }
    }
}

}  // namespace
}  // namespace gw
