/*
 * Tests positions files: nine 48-byte slots stored back to back as a 432-byte file with nothing
 * else in it. readPositionsFile returns the slots only for exactly 432 bytes; otherwise it returns
 * an error holding the path and a reason. For a wrong size, the reason names the actual byte
 * count.
 */
#include "files/positions_file.h"
#include "files/whole_file.h"

#include <gtest/gtest.h>

#include "files/temp_folder.h"

namespace gw {
namespace {

using test::readText;
using test::TempFolder;
using test::writeText;

// Each byte is slot*16+i, so slot 3 byte 5 is 53 at offset 48*3+5 = 149. The last byte, slot 8
// byte 47, is 175 at offset 431. Every value stays below 256, so the uint8 cast loses nothing.
TEST(PositionsFile, NineRecordsInSlotOrder) {
    TempFolder folder;
    PositionSlots slots{};
    for (std::size_t slot = 0; slot < kPositionSlotCount; ++slot) {
        for (std::size_t i = 0; i < kPositionBlockSize; ++i) slots[slot][i] = static_cast<std::uint8_t>(slot * 16 + i);
    }
    const auto path = folder / "track.gw7Dcp";
    ASSERT_FALSE(writePositionsFile(path, slots));
    const std::string bytes = readText(path);
    ASSERT_EQ(bytes.size(), 432u);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[48 * 3 + 5]), 3 * 16 + 5);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[431]), 8 * 16 + 47);
    const PositionsFileRead read = readPositionsFile(path);
    ASSERT_TRUE(read.slots);
    EXPECT_EQ(*read.slots, slots);
}

TEST(PositionsFile, EmptySlotsAreZeroBytes) {
    TempFolder folder;
    ASSERT_FALSE(writePositionsFile(folder / "z.cp", PositionSlots{}));
    EXPECT_EQ(readText(folder / "z.cp"), std::string(432, '\0'));
}

// A file of any size but 432 bytes is no positions file: a longer one (/etc/passwd, a picture) used to
// load its first 432 bytes and light every lamp.
TEST(PositionsFile, AnySizeButTheRightOneMissingOrUnreadableFilesAreErrors) {
    // The sizes sit just under, at and just over 432, plus twice 432. A size of 0 means the file
    // is never created. The reason text is compared only for sizes under 1000, which skips the
    // file one byte over kLargestLoadedFile. A folder gives the system's message.
    TempFolder folder;
    struct Case {
        const char* name;
        std::size_t size;  // 0: do not create
        bool loads;
    };
    const Case cases[] = {{"short.cp", 431, false}, {"tiny.cp", 1, false}, {"exact.cp", 432, true},
                          {"longer.cp", 500, false}, {"one more.cp", 433, false},
                          {"two files.cp", 864, false}, {"missing.cp", 0, false},
                          {"huge.cp", kLargestLoadedFile + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.size > 0) writeText(folder / c.name, std::string(c.size, '\x07'));
        const PositionsFileRead read = readPositionsFile(folder / c.name);
        EXPECT_EQ(read.slots.has_value(), c.loads);
        if (!c.loads) {
            EXPECT_EQ(read.error.path, folder / c.name);
            EXPECT_FALSE(read.error.reason.empty());
        }
        if (c.size > 0 && c.size < 1000) {
            EXPECT_EQ(read.error.reason, c.loads ? "" : "the file holds " + std::to_string(c.size) +
                                                           " bytes, a positions file has 432");
        }
    }
    std::filesystem::create_directory(folder / "dir.cp");
    EXPECT_EQ(readPositionsFile(folder / "dir.cp").error.reason, "Is a directory");
}

}  // namespace
}  // namespace gw
