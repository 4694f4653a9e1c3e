/*
 * Tests the VTEC tweak against a fake game session. The fixture lays out the cars and finds the
 * player car's muffler, gear and engine-speed addresses from the release's memory map. Each test
 * pokes an engine speed and a gear byte into the fake image, calls tick, and reads back the
 * muffler float. The tests cover a one-shot halving at the threshold and a one-shot restore below
 * it, a comparison on the unrounded speed, silent ticks in neutral, reverse and off track, halving
 * state tied to the attachment value, and the releases that offer the control.
 */
#include "tweaks/vtec.h"

#include "fields/rpm.h"
#include "support/game_image.h"

#include <gtest/gtest.h>

#include <utility>

namespace gw {
namespace {

using testing::FakeSession;
using testing::kPlayerCar;

class VtecTest : public ::testing::Test {
protected:
    VtecTest() {
        testing::layOutCars(session);
        const MemoryMap& map = session.map();
        muffler = kPlayerCar + *map.EngineMufflerOffset;
        gear = kPlayerCar + *map.GearOffset;
        engineSpeed = kPlayerCar + *map.EngineSpeedOffset;
        // 0.8 halves to exactly 0.4 and doubles back to exactly 0.8 in float, so exact equality
        // checks work.
        session.image.pokeFloat(muffler, 0.8F);
        session.image.pokeByte(gear, 3);  // second gear
    }
    // Converts RPM to the radians-per-second float the game stores, so each test can state speeds
    // in RPM.
    void rpm(int value) { session.image.pokeFloat(engineSpeed, radPerSecFromRpm(value)); }

    FakeSession session{builtInRelease("7D")};
    TweakFields fields;
    std::uint64_t attachment = 1;
    // The lambda reads the fixture's attachment member on each call, so a test can change that
    // member to stand for a new game process.
    Vtec vtec{session, fields, [this] { return attachment; }};
    GameAddress muffler = 0, gear = 0, engineSpeed = 0;
};

TEST_F(VtecTest, HalvesOnceAtTheThresholdAndDoublesOnceBelowIt) {
    fields.seVTEC.setValue(6000);
    rpm(6000);
    vtec.tick();
    EXPECT_EQ(session.image.peekFloat(muffler), 0.4F);
    rpm(7500);
    vtec.tick();
    // A second tick above the threshold leaves 0.4, not 0.2, so the muffler is halved only on the
    // crossing.
    EXPECT_EQ(session.image.peekFloat(muffler), 0.4F);
    EXPECT_TRUE(vtec.vtecActive());

    rpm(5999);
    vtec.tick();
    // Two ticks below the threshold still give 0.8, not 1.6, so the restore also happens only
    // once.
    vtec.tick();
    EXPECT_EQ(session.image.peekFloat(muffler), 0.8F);
    EXPECT_FALSE(vtec.vtecActive());
}

TEST_F(VtecTest, ComparesTheEngineSpeedBeforeRounding) {
    fields.seVTEC.setValue(6000);
    // The page would show both as 6000.
    for (const auto& [shown, halves] : {std::pair{5999.6F, false}, std::pair{6000.0F, true}}) {
        session.image.pokeFloat(muffler, 0.8F);
        session.image.pokeFloat(engineSpeed, shown / kRpmFactor);
        // Confirms that the poked float reads back as exactly the shown value after division by
        // kRpmFactor; otherwise the boundary case would not be tested.
        ASSERT_EQ(session.image.peekFloat(engineSpeed) * kRpmFactor, shown);
        vtec.tick();
        EXPECT_EQ(session.image.peekFloat(muffler), halves ? 0.4F : 0.8F) << shown;
        EXPECT_EQ(vtec.vtecActive(), halves) << shown;
    }
}

TEST_F(VtecTest, NeutralReverseAndOffTrackWriteNothing) {
    rpm(9000);
    for (std::uint8_t g : {0, 1}) {
        session.image.pokeByte(gear, g);
        vtec.tick();
    }
    session.image.pokeByte(gear, 4);
    session.setOnTrack(false);
    vtec.tick();
    // The fake image records each write, so an empty log proves that no tick touched memory, not
    // just that the values are unchanged.
    EXPECT_TRUE(session.image.writes().empty());
}

TEST_F(VtecTest, AHalvedValueBelongsToItsOwnGame) {
    rpm(9000);
    vtec.tick();
    ASSERT_EQ(session.image.peekFloat(muffler), 0.4F);
    attachment = 2;  // a new game process with its own muffler value
    session.image.pokeFloat(muffler, 0.8F);
    rpm(1000);
    vtec.tick();
    // After the attachment changes, the earlier halving no longer counts: 1000 RPM does not double
    // the fresh 0.8 to 1.6.
    EXPECT_EQ(session.image.peekFloat(muffler), 0.8F);
    rpm(9000);
    vtec.tick();
    EXPECT_EQ(session.image.peekFloat(muffler), 0.4F);
}

TEST(VtecRelease, NotOfferedOn06) {
    TweakFields fields;
    fields.cVTEC.setChecked(true);
    Vtec::showReleaseControls(fields, builtInRelease("6U"));
    // On a release without the tweak, the check is cleared as well as greyed out.
    EXPECT_FALSE(fields.cVTEC.enabled());
    EXPECT_FALSE(fields.cVTEC.checked());
    EXPECT_EQ(fields.cVTEC.hint(), kVtecUnavailableHint);
    Vtec::showReleaseControls(fields, builtInRelease("7A"));
    EXPECT_TRUE(fields.cVTEC.enabled());
    EXPECT_EQ(fields.cVTEC.hint(), kVtecHint);
}

}  // namespace
}  // namespace gw
