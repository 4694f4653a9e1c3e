#include "game/game_memory.h"
#include "game/map_check.h"
#include "game/release.h"
#include "platform/fake/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace gw {
namespace {

// A release whose slick-mod site is the only entry, with the given on and off bytes.
Release siteOnly(ByteSequence on, ByteSequence off) {
    auto table = std::make_shared<MemoryMap>();
    table->SlickModSite = 0x401000;
    table->SlickModOnBytes = std::move(on);
    table->SlickModOffBytes = std::move(off);
    return Release{"7E", 0x500000, "0.7E", false, "7E.gwmap", table};
}

MapCheckLine siteLine(const GameMemory& memory, const Release& release) {
    const std::vector<MapCheckLine> lines = checkMap(memory, release);
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [](const MapCheckLine& line) { return line.text.starts_with("SlickModSite"); });
    EXPECT_NE(found, lines.end());
    return found == lines.end() ? MapCheckLine{} : *found;
}

TEST(MapCheck, ASiteIsOffOnlyWhenTheWholeSpanTheOnBytesWriteIsBack) {
    MemoryImage image;
    image.map(0x401000, 0x1000, PageProtection::ExecuteRead);
    const GameMemory memory(&image);
    // On bytes 90 90 90 90 switched off by a map whose off bytes cover only the first two: the last two
    // no-ops stay in the game's code.
    image.poke(0x401000, ByteSequence{0x74, 0x1F, 0x90, 0x90});
    const MapCheckLine halfOff = siteLine(memory, siteOnly({0x90, 0x90, 0x90, 0x90}, {0x74, 0x1F}));
    EXPECT_FALSE(halfOff.ok) << halfOff.text;

    image.poke(0x401000, ByteSequence{0x74, 0x1F, 0x00, 0x00});
    const MapCheckLine off = siteLine(memory, siteOnly({0xEB, 0x38, 0x90, 0x90}, {0x74, 0x1F, 0x00, 0x00}));
    EXPECT_TRUE(off.ok) << off.text;
    EXPECT_EQ(off.text, "SlickModSite 0x401000 holds the off bytes 74 1F 00 00");
}

}  // namespace
}  // namespace gw
