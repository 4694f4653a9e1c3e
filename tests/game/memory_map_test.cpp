/*
 * Checks what memoryMapFor derives for built-in releases: power patch bytes, entries that one
 * family or release defines and another lacks, and the addresses that the car-type and tyre-node
 * field helpers compute from map entries.
 */
#include "game/game_memory.h"
#include "game/locations.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "platform/fake/memory_image.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(MemoryMap, PowerPatchBytesCarryTheReleaseAddresses) {
    const MemoryMap map6T = memoryMapFor(builtInRelease("6T"));
    // The 6T power patch is 32 bytes long; the 7D one below is 48.
    ASSERT_EQ(map6T.PowerPatchOnBytes.size(), 32U);
    const ByteSequence head(map6T.PowerPatchOnBytes.begin(), map6T.PowerPatchOnBytes.begin() + 9);
    EXPECT_EQ(head, (ByteSequence{0xD9, 0x05, 0xF0, 0x00, 0xA6, 0x00, 0xD9, 0x5E, 0x44}));
    EXPECT_EQ(map6T.PowerPatchOffBytes.size(), 32U);
    EXPECT_EQ(map6T.PowerPatchOffBytes.back(), 0x00);
    EXPECT_EQ(map6T.PowerPatchOnBytes.back(), 0x90);

    const MemoryMap map7D = memoryMapFor(builtInRelease("7D"));
    EXPECT_EQ(map7D.PowerPatchOnBytes.size(), 48U);
    EXPECT_EQ(map7D.PowerPatchOffBytes.size(), 48U);
    EXPECT_EQ(map7D.PowerPatchOffBytes.back(), 0x64);
}

TEST(MemoryMap, DerivedAndFamilyEntries) {
    EXPECT_EQ(*memoryMapFor(builtInRelease("6V")).demo(DemoCar::XRG).RedlineAddress, 0x26A00U + 0x59BD08U + 0x34U);
    EXPECT_FALSE(memoryMapFor(builtInRelease("6R")).demo(DemoCar::XFG).RearCamberAddress);
    EXPECT_FALSE(memoryMapFor(builtInRelease("6R")).GearOffset);
    EXPECT_FALSE(memoryMapFor(builtInRelease("7A")).CtTurboOffset);
    EXPECT_EQ(*memoryMapFor(builtInRelease("7B")).SlickModOnBytes.data(), 0xEB);
    EXPECT_EQ(memoryMapFor(builtInRelease("7B")).SlickModOnBytes.size(), 2U);
    EXPECT_FALSE(memoryMapFor(builtInRelease("6R")).FreezeCarZeroOffset);
    // Defined as zero for 7A but undefined for 6R: an entry can be present with value 0.
    EXPECT_EQ(memoryMapFor(builtInRelease("7A")).FreezeCarZeroOffset, 0U);

    const MemoryMap map7D = memoryMapFor(builtInRelease("7D"));
    const auto idle = carTypeField(map7D, 4, map7D.CtIdleOffset);
    // 0x5F6754 + 4 × 0x30 + 0x28 = 0x5F683C.
    EXPECT_EQ(idle.base, 0x5F6754U + 4 * 0x30 + 0x28);
    const MemoryMap map6R = memoryMapFor(builtInRelease("6R"));
    // 0x5D55E4 + 11 × 0x3C + 0xF = 0x5D5887.
    EXPECT_EQ(carTypeField(map6R, 11, map6R.CtCylMaxOffset).base, 0x5D55E4U + 11 * 0x3C + 0xF);
    const auto node = tyreNodeField(map6R, {8, 8}, 3, 5, tyre_node::TyreTempOffset2);
    // 0xDF8 + 0x54 + 0xF0 = 0xF3C.
    EXPECT_EQ(node.offset3, 0xDF8 + 0x54 + 0xF0);
}

}  // namespace
}  // namespace gw
