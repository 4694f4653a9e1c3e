/*
 * Checks PatchToggles against addresses and bytes written out per release in kSites instead of
 * read from the memory map, so a wrong map entry shows as a mismatch. Each parametrised test
 * clears the write log, performs one click or call through writesAfter, and compares the whole
 * ordered list of (address, bytes) writes. Car fields are reached through kPlayerCar and
 * kGarageCar as layOutCars sets them up. A release 7D fixture covers the syncing guard, a session
 * with no running game, and which controls each release shows.
 */
#include "tweaks/patch_toggles.h"

#include "support/game_image.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace gw {
namespace {

using testing::FakeSession;
using testing::kGarageCar;
using testing::kPlayerCar;
using Bytes = std::vector<std::uint8_t>;
using Write = std::pair<GameAddress, Bytes>;

// Turns the write records into pairs so that whole lists compare with ==.
std::vector<Write> writesOf(const MemoryImage& image) {
    std::vector<Write> out;
    for (const auto& record : image.writes()) out.emplace_back(record.address, record.bytes);
    return out;
}

// The sites and bytes of every release, written out here independently of the memory map.
struct ReleaseSites {
    Release release;
    GameAddress slickSite;
    Bytes slickOn;
    Bytes slickOff;
    GameAddress layout1;
    GameAddress layout2;
    GameAddress ignition;
    // Left empty for a release without the site; drivetrainRestore is then empty too.
    std::optional<GameAddress> pitSpeed;
    std::optional<GameAddress> pitJump;
    std::optional<GameAddress> drivetrainSite;
    Bytes drivetrainRestore;
    // Offsets from the start of the car object, used on the player's car and, for the assists, on
    // the garage car.
    std::uint32_t absOffset;
    std::uint32_t tcOffset;
    std::uint32_t pitLimiterOffset;
    std::uint32_t pitLaneOffset;
    std::optional<std::uint32_t> drivetrainOffset;
};

// Rows 6R to 6V leave the pit, drivetrain and drivetrain offset members empty; 7A, 7B and 7D fill
// every member.
const std::vector<ReleaseSites> kSites = {
    {builtInRelease("6R"), 0x436FF2, {0x70}, {0x60}, 0x40AFFC, 0x4626D0, 0x44F2F6, {}, {}, {}, {}, 0x2A3, 0x768, 0x2CA, 0x2B5, {}},
    {builtInRelease("6T"), 0x4372A2, {0x70}, {0x60}, 0x40B08C, 0x465EEA, 0x44F720, {}, {}, {}, {}, 0x2A3, 0x768, 0x2CA, 0x2B5, {}},
    {builtInRelease("6U"), 0x437272, {0x70}, {0x60}, 0x40B08C, 0x465F4A, 0x44F776, {}, {}, {}, {}, 0x2DF, 0x768, 0x2CA, 0x2B5, {}},
    {builtInRelease("6V"), 0x438382, {0x70}, {0x60}, 0x46785A, 0x46785A, 0x450B66, {}, {}, {}, {}, 0x2DF, 0x76C, 0x2CA, 0x2B5, {}},
    {builtInRelease("7A"), 0x43C378, {0x38}, {0x1F}, 0x40B51C, 0x46E756, 0x454F96, 0x510188, 0x51018B, 0x42AF1E,
     {0x88, 0x83, 0x18, 0x12, 0x00, 0x00}, 0x30F, 0x7AC, 0x2FA, 0x2E1, 0x1218},
    {builtInRelease("7B"), 0x43E537, {0xEB, 0x38}, {0x74, 0x1F}, 0x471266, 0x471266, 0x4578E6, 0x516981, 0x516984, 0x42BFEE,
     {0x88, 0x83, 0x20, 0x12, 0x00, 0x00}, 0x30B, 0x7B0, 0x2FA, 0x2E1, 0x1218},
    {builtInRelease("7D"), 0x43E707, {0xEB, 0x38}, {0x74, 0x1F}, 0x40BE0C, 0x471766, 0x457C56, 0x519571, 0x51957B, 0x42D73E,
     {0x88, 0x83, 0x30, 0x12, 0x00, 0x00}, 0x31B, 0x7C0, 0x306, 0x2ED, 0x1230},
};

class PatchTogglesPerRelease : public ::testing::TestWithParam<ReleaseSites> {
protected:
    PatchTogglesPerRelease() : session(GetParam().release) {
        testing::layOutCars(session);
        testing::layOutSites(session);
    }
    // Clears the log, runs the action, and returns only the writes it made.
    std::vector<Write> writesAfter(const std::function<void()>& action) {
        session.image.clearWrites();
        action();
        return writesOf(session.image);
    }

    FakeSession session;
    TweakFields fields;
    SyncingFromGame syncing;
    PatchToggles toggles{session, fields, syncing};
};

TEST_P(PatchTogglesPerRelease, CodeSitesGetTheirBytes) {
    const ReleaseSites& s = GetParam();
    // The first toggle writes slickOn, the second slickOff, one write each.
    EXPECT_EQ(writesAfter([&] { fields.cSlickmod.toggle(); }), (std::vector<Write>{{s.slickSite, s.slickOn}}));
    EXPECT_EQ(writesAfter([&] { fields.cSlickmod.toggle(); }), (std::vector<Write>{{s.slickSite, s.slickOff}}));

    // Both layout sites are written; where they are one address, the second finds the bytes in place.
    std::vector<Write> on = {{s.layout1, {0x4E, 0xC3}}, {s.layout2, {0x4E, 0xC3}}};
    std::vector<Write> off = {{s.layout1, {0x60, 0x09}}, {s.layout2, {0x60, 0x09}}};
    // Where both layout sites share one address, only one write is expected.
    if (s.layout1 == s.layout2) {
        on.pop_back();
        off.pop_back();
    }
    EXPECT_EQ(writesAfter([&] { fields.cLayoutEditorMaxObjects.toggle(); }), on);
    EXPECT_EQ(writesAfter([&] { fields.cLayoutEditorMaxObjects.toggle(); }), off);

    // Ignition writes one byte, 0x01 when on and 0x00 when off.
    EXPECT_EQ(writesAfter([&] { fields.cIgnition.toggle(); }), (std::vector<Write>{{s.ignition, {0x01}}}));
    EXPECT_EQ(writesAfter([&] { fields.cIgnition.toggle(); }), (std::vector<Write>{{s.ignition, {0x00}}}));
}

TEST_P(PatchTogglesPerRelease, PitSpeedOverrideWritesOnlyWhereTheReleaseHasSites) {
    const ReleaseSites& s = GetParam();
    // 250 is the byte 0xFA; the writes go in this order: jump, speed site, then the player car's
    // limiter.
    fields.vePitLimit.setValue(250);
    std::vector<Write> expected;
    if (s.pitJump) expected.push_back({*s.pitJump, {0xEB}});
    if (s.pitSpeed) expected.push_back({*s.pitSpeed, {0xFA}});
    // The limiter of the player car is written on every release.
    expected.push_back({kPlayerCar + s.pitLimiterOffset, {0xFA}});
    EXPECT_EQ(writesAfter([&] { fields.cOverwritePit.toggle(); }), expected);

    // The limit follows the field while the override is on; 10 km/h is the byte 0x0A.
    expected.clear();
    if (s.pitSpeed) expected.push_back({*s.pitSpeed, {0x0A}});
    expected.push_back({kPlayerCar + s.pitLimiterOffset, {0x0A}});
    EXPECT_EQ(writesAfter([&] { fields.vePitLimit.setValue(10); }), expected);

    // Clearing puts the jump back and leaves the speed bytes alone.
    expected.clear();
    // Only the jump byte is restored, and only where the release has it.
    if (s.pitJump) expected.push_back({*s.pitJump, {0x7E}});
    EXPECT_EQ(writesAfter([&] { fields.cOverwritePit.toggle(); }), expected);
    // With the override off, a new limit writes nothing.
    EXPECT_TRUE(writesAfter([&] { fields.vePitLimit.setValue(90); }).empty());
}

TEST_P(PatchTogglesPerRelease, DrivetrainOverrideOnlyOn07) {
    const ReleaseSites& s = GetParam();
    std::vector<Write> on;
    std::vector<Write> off;
    // Only releases with a drivetrain site write anything; the combo is enabled while the override
    // is on.
    if (s.drivetrainSite) {
        on.push_back({*s.drivetrainSite, Bytes(6, 0x90)});
        off.push_back({*s.drivetrainSite, s.drivetrainRestore});
    }
    EXPECT_EQ(writesAfter([&] { fields.cDrivetrain.toggle(); }), on);
    EXPECT_TRUE(fields.cbDrivetrain.enabled());
    EXPECT_EQ(writesAfter([&] { fields.cDrivetrain.toggle(); }), off);
    EXPECT_FALSE(fields.cbDrivetrain.enabled());

    std::vector<Write> select;
    if (s.drivetrainOffset) {
        // The car starts at 0x02, so selecting 0 writes 0x00 and selecting 3 then writes 0x03.
        session.image.pokeByte(kPlayerCar + *s.drivetrainOffset, 0x02);
        select.push_back({kPlayerCar + *s.drivetrainOffset, {0x00}});
    }
    EXPECT_EQ(writesAfter([&] { fields.cbDrivetrain.userSelect(0); }), select);
    if (s.drivetrainOffset) select.back().second = {0x03};
    EXPECT_EQ(writesAfter([&] { fields.cbDrivetrain.userSelect(3); }), select);
}

TEST_P(PatchTogglesPerRelease, AssistsGoToTheCarOnTrackOrInTheGarage) {
    const ReleaseSites& s = GetParam();
    // On track, ABS writes 0x01 and traction control 0x07 to the player car.
    EXPECT_EQ(writesAfter([&] { fields.cEnableABS.toggle(); }), (std::vector<Write>{{kPlayerCar + s.absOffset, {0x01}}}));
    EXPECT_EQ(writesAfter([&] { fields.cEnableTC.toggle(); }), (std::vector<Write>{{kPlayerCar + s.tcOffset, {0x07}}}));

    // In the garage the assists go to the garage car instead.
    session.setOnTrack(false);
    session.setInGarage(true);
    // The supervisor's order: traction control, then ABS.
    EXPECT_EQ(writesAfter([&] { toggles.applyAssists(); }),
              (std::vector<Write>{{kGarageCar + s.tcOffset, {0x07}}, {kGarageCar + s.absOffset, {0x01}}}));
    fields.cEnableTC.setChecked(false);
    fields.cEnableABS.setChecked(false);
    // The clicks put them off; a tick finds them so and writes nothing, until the game has them on.
    EXPECT_TRUE(writesAfter([&] { toggles.applyAssists(); }).empty());
    session.image.pokeByte(kGarageCar + s.tcOffset, 0x07);
    session.image.pokeByte(kGarageCar + s.absOffset, 0x01);
    EXPECT_EQ(writesAfter([&] { toggles.applyAssists(); }),
              (std::vector<Write>{{kGarageCar + s.tcOffset, {0x00}}, {kGarageCar + s.absOffset, {0x00}}}));

    // Neither on track nor in the garage, neither the tick nor the clicks write anything.
    session.setInGarage(false);
    EXPECT_TRUE(writesAfter([&] {
                    toggles.applyAssists();
                    fields.cEnableABS.toggle();
                    fields.cbDrivetrain.userSelect(2);
                }).empty());
}

TEST_P(PatchTogglesPerRelease, AutoPitLimiterFollowsThePitLane) {
    const ReleaseSites& s = GetParam();
    const GameAddress lane = kPlayerCar + s.pitLaneOffset;
    const GameAddress limiter = kPlayerCar + s.pitLimiterOffset;
    // With the car in the pit lane, the auto limiter writes 80 to the speed site and the limiter.
    session.image.pokeByte(lane, 1);
    std::vector<Write> expected;
    if (s.pitSpeed) expected.push_back({*s.pitSpeed, {80}});
    expected.push_back({limiter, {80}});
    EXPECT_EQ(writesAfter([&] { toggles.applyAutoPitLimiter(); }), expected);

    fields.vePitLimit.setValue(60);
    // With the override on at 60, the limiter is set to 60 instead of the game's 80.
    fields.cOverwritePit.setChecked(true);
    // The game's limiter back at its own speed.
    if (s.pitSpeed) session.image.pokeByte(*s.pitSpeed, 80);
    session.image.pokeByte(limiter, 80);
    expected.clear();
    if (s.pitSpeed) expected.push_back({*s.pitSpeed, {60}});
    expected.push_back({limiter, {60}});
    EXPECT_EQ(writesAfter([&] { toggles.applyAutoPitLimiter(); }), expected);

    // Out of the lane, only the limiter is cleared to 0; the speed site is left as it is.
    session.image.pokeByte(lane, 0);
    EXPECT_EQ(writesAfter([&] { toggles.applyAutoPitLimiter(); }), (std::vector<Write>{{limiter, {0x00}}}));
}

TEST_P(PatchTogglesPerRelease, MirrorChecksTheBoxesOfPatchesTheGameHas) {
    const ReleaseSites& s = GetParam();
    session.image.poke(s.slickSite, s.slickOn);
    session.image.pokeByte(s.ignition, 0x01);
    session.image.poke(s.layout1, Bytes{0x4E, 0xC3});
    // Mirroring checks the boxes of patches found in the image and runs their click actions.
    const auto writes = writesAfter([&] { toggles.mirrorPatchStates(); });
    EXPECT_TRUE(fields.cSlickmod.checked());
    EXPECT_TRUE(fields.cIgnition.checked());
    EXPECT_TRUE(fields.cLayoutEditorMaxObjects.checked());
    // The click actions ran and wrote only what the game did not hold: the second layout site.
    EXPECT_EQ(session.image.peek(s.slickSite, s.slickOn.size()), s.slickOn);
    EXPECT_EQ(session.image.peekByte(s.ignition), 0x01);
    EXPECT_EQ(session.image.peek(s.layout2, 2), (Bytes{0x4E, 0xC3}));
    // Where both layout sites share one address, the game already holds every byte, so nothing is
    // written.
    if (s.layout1 == s.layout2) {
        EXPECT_TRUE(writes.empty());
    } else {
        EXPECT_EQ(writes, (std::vector<Write>{{s.layout2, {0x4E, 0xC3}}}));
    }

    // With the game's own bytes back, mirroring clears all three boxes.
    session.image.poke(s.slickSite, s.slickOff);
    session.image.pokeByte(s.ignition, 0x00);
    session.image.poke(s.layout1, Bytes{0x60, 0x09});
    toggles.mirrorPatchStates();
    EXPECT_FALSE(fields.cSlickmod.checked());
    EXPECT_FALSE(fields.cIgnition.checked());
    EXPECT_FALSE(fields.cLayoutEditorMaxObjects.checked());
}

// Each instance is named by its release code.
INSTANTIATE_TEST_SUITE_P(Releases, PatchTogglesPerRelease, ::testing::ValuesIn(kSites),
                         [](const auto& info) { return info.param.release.code; });

class PatchToggles7D : public ::testing::Test {
protected:
    PatchToggles7D() {
        testing::layOutCars(session);
        testing::layOutSites(session);
    }
    FakeSession session{builtInRelease("7D")};
    TweakFields fields;
    SyncingFromGame syncing;
    PatchToggles toggles{session, fields, syncing};
};

TEST_F(PatchToggles7D, LayoutClickDoesNothingWhileSyncingFromTheGame) {
    // While syncing from the game, a layout click writes nothing.
    syncing.active = true;
    fields.cLayoutEditorMaxObjects.setChecked(true);
    EXPECT_TRUE(session.image.writes().empty());
}

TEST_F(PatchToggles7D, TogglesThatNeedAGameDoNothingWithoutOne) {
    // With no game running, the drivetrain box stays unchecked, the combo keeps index 1 but stays
    // disabled, and nothing is written.
    session.setRunning(false);
    fields.cSlickmod.setChecked(true);
    fields.cbDrivetrain.setIndex(1);
    fields.cDrivetrain.toggle();
    EXPECT_FALSE(fields.cDrivetrain.checked());
    EXPECT_EQ(fields.cbDrivetrain.index(), 1);
    EXPECT_FALSE(fields.cbDrivetrain.enabled());
    EXPECT_TRUE(session.image.writes().empty());
}

TEST_F(PatchToggles7D, DrivetrainControlsShowOnlyFor07) {
    // Release 6V hides both drivetrain controls; 7A shows them.
    PatchToggles::showReleaseControls(fields, builtInRelease("6V"));
    EXPECT_FALSE(fields.cDrivetrain.visible());
    EXPECT_FALSE(fields.cbDrivetrain.visible());
    PatchToggles::showReleaseControls(fields, builtInRelease("7A"));
    EXPECT_TRUE(fields.cDrivetrain.visible());
    EXPECT_TRUE(fields.cbDrivetrain.visible());
}

}  // namespace
}  // namespace gw
