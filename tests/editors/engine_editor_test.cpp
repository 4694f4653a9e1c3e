/*
 * Tests the engine page of the editor against a game image that GameLayout lays out. Reads and
 * writes go to the player's car on track, or to the garage car in the garage, with values
 * converted between game units and the page's units. A power-overwrite box patches game code, so
 * that three power values come from fixed places instead of the car. Each test pokes the image,
 * calls a page action or tick, and checks the fields, the image bytes and the write log.
 */
#include "editors/engine_editor.h"

#include <gtest/gtest.h>

#include "support/game_image.h"
#include "fields/rpm.h"
#include "platform/fake/recording_prompter.h"

namespace gw {
namespace {

using testing::FakeSession;
using testing::GameLayout;

// Members are built in declaration order: the session comes before the layout that maps into it,
// and fields, prompter and syncing come before the editor that takes them.
struct EngineEditorFixture {
    explicit EngineEditorFixture(Release release) : session(release), layout(session) {}

    // Offsets and addresses of the fixture's release.
    const MemoryMap& map() { return session.map(); }
    // Fills one car object with a recognisable engine.
    void pokeEngine(GameAddress car) {
        // Values are chosen to show each conversion. Health 0.5 is 50 on the page, resistance
        // 2.5e-7 is 0.25, redline 837.76 rad/s is 8000 rpm, idle 104.71 rad/s is about 1000 rpm,
        // and turbo byte 13 means on.
        MemoryImage& image = session.image;
        image.pokeFloat(car + *map().Power1Offset, 0.83F);
        image.pokeFloat(car + *map().Power2Offset, 0.6F);
        image.pokeFloat(car + *map().Power3Offset, 1.25F);
        image.pokeFloat(car + *map().EngineHealthOffset, 0.5F);
        image.pokeFloat(car + *map().InertiaOffset, 1.5F);
        image.pokeFloat(car + *map().ResistanceOffset, 2.5e-7F);
        image.pokeByte(car + *map().EngineTypeOffset, 2);
        image.pokeByte(car + *map().CylindersOffset, 6);
        image.pokeFloat(car + *map().DisplacementOffset, 1998.5F);
        image.pokeFloat(car + *map().RedlineOffset, 837.76F);
        image.pokeFloat(car + *map().IdleOffset, 104.71F);
        image.pokeByte(car + *map().TurboFlagOffset, 13);
        image.pokeFloat(car + *map().TurboPressureOffset, 1.2F);
        image.pokeFloat(car + *map().TurboLagOffset, 0.4F);
    }
    // The fields after the power step, in the order the page writes them.
    std::vector<GameAddress> engineAddresses(GameAddress car, bool onTrack) {
        // Health, inertia and resistance come first and only on track, so the garage list is three
        // shorter.
        std::vector<GameAddress> out;
        if (onTrack) {
            for (const MapEntry* e : {&map().EngineHealthOffset, &map().InertiaOffset, &map().ResistanceOffset}) {
                out.push_back(car + **e);
            }
        }
        for (const MapEntry* e :
             {&map().EngineTypeOffset, &map().CylindersOffset, &map().DisplacementOffset, &map().RedlineOffset,
              &map().IdleOffset, &map().TurboFlagOffset, &map().TurboPressureOffset, &map().TurboLagOffset}) {
            out.push_back(car + **e);
        }
        return out;
    }

    FakeSession session;
    GameLayout layout;
    EngineFields fields;
    RecordingPrompter prompter;
    // Handed to the editor; the mirroring test expects it to be false once the page has been
    // shown.
    bool syncing = false;
    EngineEditor editor{session, fields, prompter, syncing};
};

// Each TEST_P below runs for the four releases named at the instantiation.
class EngineEditorReleases : public ::testing::TestWithParam<Release> {};

// On track the page works on the player's car, in the garage on the garage car; the garage car's
// health, inertia and resistance are neither read nor written.
TEST_P(EngineEditorReleases, ReadsAndWritesTheCarOnTrackOrInTheGarage) {
    EngineEditorFixture f(GetParam());
    f.fields.cbEngineType.userSelect(2);  // a 16-cylinder limit, so the count read is not clamped
    f.pokeEngine(GameLayout::kPlayerCar);
    // On track, so the editor targets the player's car.
    f.session.setOnTrack(true);

    f.editor.sbReadEngineClick();

    EXPECT_DOUBLE_EQ(f.fields.veOTPower1.value(), 0.83);
    EXPECT_DOUBLE_EQ(f.fields.veOTPower3.value(), 1.25);
    // Health is shown as a percentage of the stored fraction: 0.5 × 100 = 50.
    EXPECT_EQ(f.fields.seEngineHealth.value(), 50);
    EXPECT_DOUBLE_EQ(f.fields.veInertia.value(), 1.5);
    // Resistance is shown in millionths: 2.5e-7 × 1e6 = 0.25.
    EXPECT_DOUBLE_EQ(f.fields.veResistance.value(), 0.25);
    EXPECT_EQ(f.fields.cbEngineType.index(), 2);
    EXPECT_EQ(f.fields.seCylinders.value(), 6);
    EXPECT_DOUBLE_EQ(f.fields.veDisplacement.value(), 1998.5);
    EXPECT_EQ(f.fields.seRedline.value(), 8000);
    // 104.71 × 60 / (2π) ≈ 999.9, shown as the whole 1000 rpm.
    EXPECT_EQ(f.fields.seIdle.value(), 1000);
    EXPECT_TRUE(f.fields.cTurbo.checked());
    EXPECT_DOUBLE_EQ(f.fields.veTurboLag.value(), 0.4);

    // Health 150 is checked below to go out as 150 / 100 = 1.5, and a cleared turbo box as byte
    // 12.
    f.fields.seEngineHealth.setValue(150);
    f.fields.cTurbo.setChecked(false);
    // Three power offsets come first, then the eleven engine fields on track, 14 addresses in all.
    std::vector<GameAddress> expected = {f.layout.playerField(f.map().Power1Offset),
                                         f.layout.playerField(f.map().Power2Offset),
                                         f.layout.playerField(f.map().Power3Offset)};
    const auto engine = f.engineAddresses(GameLayout::kPlayerCar, true);
    expected.insert(expected.end(), engine.begin(), engine.end());
    f.layout.moveAway(expected);
    f.editor.sbWriteEngineClick();
    EXPECT_EQ(f.layout.reached(expected), expected);
    MemoryImage& image = f.session.image;
    EXPECT_EQ(image.peekFloat(f.layout.playerField(f.map().EngineHealthOffset)), 1.5F);
    EXPECT_EQ(image.peekFloat(f.layout.playerField(f.map().ResistanceOffset)), static_cast<float>(0.25 / 1e6));
    // 8000 rpm as shown, the game's own 837.76 rad/s as written.
    EXPECT_EQ(image.peekFloat(f.layout.playerField(f.map().RedlineOffset)), 837.76F);
    EXPECT_EQ(image.peekByte(f.layout.playerField(f.map().TurboFlagOffset)), 12);

    // The garage: other car, three fields fewer.
    f.session.setOnTrack(false);
    f.session.setInGarage(true);
    f.pokeEngine(GameLayout::kGarageCar);
    // Gives the garage car's health a value of its own, which must neither show nor be
    // overwritten.
    f.session.image.pokeFloat(f.layout.garageField(f.map().EngineHealthOffset), 0.25F);
    f.session.image.clearWrites();

    f.editor.sbReadEngineClick();
    EXPECT_EQ(f.fields.seEngineHealth.value(), 150);  // untouched by a garage read
    // The garage car's turbo byte 13 checks the box again after the write above cleared it.
    EXPECT_TRUE(f.fields.cTurbo.checked());
    // Three power offsets plus eight engine fields, 11 addresses in all.
    expected = {f.layout.garageField(f.map().Power1Offset), f.layout.garageField(f.map().Power2Offset),
                f.layout.garageField(f.map().Power3Offset)};
    const auto garage = f.engineAddresses(GameLayout::kGarageCar, false);
    expected.insert(expected.end(), garage.begin(), garage.end());
    f.layout.moveAway(expected);
    f.editor.sbWriteEngineClick();
    EXPECT_EQ(f.layout.reached(expected), expected);
    EXPECT_FALSE(f.layout.wrote(f.layout.garageField(f.map().EngineHealthOffset)));
    EXPECT_EQ(image.peekFloat(f.layout.garageField(f.map().EngineHealthOffset)), 0.25F);
}

// The patch carries the places of the running release, and the mode is seen from the patch's last byte.
TEST_P(EngineEditorReleases, PowerOverwritePatchesWithTheReleasePlaces) {
    EngineEditorFixture f(GetParam());
    f.pokeEngine(GameLayout::kPlayerCar);
    const MemoryMap& map = f.map();
    // The patch spans 32 bytes in the 0.6 family of releases and 48 bytes in the others.
    const std::size_t length = GetParam().family06 ? 32 : 48;

    f.fields.cOverwritePower.toggle();  // the user checks the box

    // Toggling the box writes the on bytes over the patch site, so the whole span must equal them.
    const auto patched = f.session.image.peek(*map.PowerPatchSite, length);
    EXPECT_EQ(patched, map.PowerPatchOnBytes);
    EXPECT_EQ(patched.back(), 0x90);
    // Each "fld dword ptr [A]" names the release's place.
    for (std::size_t i = 0; i < 3; ++i) {
        // Each address operand starts 2 bytes into a 9-byte step. For i = 1, bytes 11 to 14 are
        // read, lowest byte first.
        const std::size_t at = i * 9 + 2;
        // The top byte is widened to 32 bits before the 24-bit shift. The other bytes are promoted
        // to int, where a shift of 24 could reach the sign bit.
        const std::uint32_t place = patched[at] | patched[at + 1] << 8U | patched[at + 2] << 16U |
                                    static_cast<std::uint32_t>(patched[at + 3]) << 24U;
        const std::array<MapEntry, 3> places = {map.PowerValue1Address, map.PowerValue2Address, map.PowerValue3Address};
        EXPECT_EQ(place, *places[i]);
    }
    // Seeded from the car, then written to the places.
    EXPECT_EQ(f.session.image.peekFloat(*map.PowerValue1Address), 0.83F);
    EXPECT_EQ(f.session.image.peekFloat(*map.PowerValue3Address), 1.25F);

    // With the patch on, Read shows the places and Write fills them rather than the car.
    f.session.image.pokeFloat(*map.PowerValue2Address, 0.75F);
    f.editor.readEngineValues();
    EXPECT_DOUBLE_EQ(f.fields.veOTPower2.value(), 0.75);
    f.session.image.clearWrites();
    f.fields.veOTPower1.setValue(0.9);
    f.editor.writeEngine();
    EXPECT_EQ(f.session.image.peekFloat(*map.PowerValue1Address), 0.9F);
    // The car's own power 1 is not written while the patch is on.
    EXPECT_FALSE(f.layout.wrote(f.layout.playerField(map.Power1Offset)));

    f.fields.cOverwritePower.toggle();  // the user clears it
    EXPECT_EQ(f.session.image.peek(*map.PowerPatchSite, length), map.PowerPatchOffBytes);
    // The box follows the patch bytes, which are now the off bytes.
    f.editor.syncPowerOverwriteBox();
    EXPECT_FALSE(f.fields.cOverwritePower.checked());
}

INSTANTIATE_TEST_SUITE_P(Releases, EngineEditorReleases,
                         ::testing::Values(builtInRelease("6R"), builtInRelease("6V"), builtInRelease("7A"), builtInRelease("7D")));

TEST(EngineEditor, APatchFoundInTheGameIsMirroredWithoutWriting) {
    // Release 6U, with the on bytes already in the game before the page opens.
    EngineEditorFixture f(builtInRelease("6U"));
    f.session.image.poke(*f.map().PowerPatchSite, f.map().PowerPatchOnBytes);
    f.session.image.pokeFloat(*f.map().PowerValue1Address, 0.7F);
    // Different values in the place and in the car show which one the page reads.
    f.session.image.pokeFloat(f.layout.playerField(f.map().Power1Offset), 0.2F);

    f.editor.tabEngineShow();

    // Showing the page checks the box from the patch bytes alone and issues no write.
    EXPECT_TRUE(f.fields.cOverwritePower.checked());
    EXPECT_FALSE(f.syncing);
    EXPECT_TRUE(f.session.image.writes().empty());
    EXPECT_DOUBLE_EQ(f.fields.veOTPower1.value(), 0.7);
}

TEST(EngineEditor, PowerOverwriteAwayFromTheCar) {
    // Release 7B, neither on track nor in the garage.
    EngineEditorFixture f(builtInRelease("7B"));
    f.session.setOnTrack(false);
    f.session.setInGarage(false);

    // No car to seed the values from: the game keeps its code, and the box says so at once.
    f.fields.cOverwritePower.toggle();
    EXPECT_TRUE(f.session.image.writes().empty());
    EXPECT_FALSE(f.fields.cOverwritePower.checked());

    // In the garage the seed comes from the garage car.
    f.session.setInGarage(true);
    // Only the garage car's power 2 is poked, so the place value proves where the seed came from.
    f.session.image.pokeFloat(f.layout.garageField(f.map().Power2Offset), 0.55F);
    f.fields.cOverwritePower.toggle();
    EXPECT_TRUE(f.fields.cOverwritePower.checked());
    EXPECT_EQ(f.session.image.peekFloat(*f.map().PowerValue2Address), 0.55F);

    // Switching off away from the car still writes the game's bytes back.
    f.session.setInGarage(false);
    f.session.image.clearWrites();
    f.fields.cOverwritePower.toggle();
    // The off bytes go back in a single write even with no car in reach.
    ASSERT_EQ(f.session.image.writes().size(), 1U);
    EXPECT_TRUE(f.layout.wrote(f.session.image.writes()[0].address));
    EXPECT_EQ(f.session.image.peek(*f.map().PowerPatchSite, f.map().PowerPatchOffBytes.size()),
              f.map().PowerPatchOffBytes);
    EXPECT_FALSE(f.fields.cOverwritePower.checked());
}

TEST(EngineEditor, WriteTellsOnlyWhenTheGameIsNotRunning) {
    EngineEditorFixture f(builtInRelease("7D"));
    // With the game down, a write click shows one error and records the reason.
    f.session.setRunning(false);
    f.editor.sbWriteEngineClick();
    ASSERT_EQ(f.prompter.messages().size(), 1U);
    EXPECT_EQ(f.prompter.messages()[0].text, "LFS is not running.");
    EXPECT_EQ(f.prompter.messages()[0].messageKind, MessageKind::Error);
    EXPECT_EQ(f.editor.unavailableReason(), "LFS is not running.");

    // Running but off track: no new message and no write, only a different reason.
    f.session.setRunning(true);
    f.session.setOnTrack(false);
    f.editor.sbWriteEngineClick();
    f.editor.sbReadEngineClick();
    EXPECT_EQ(f.prompter.messages().size(), 1U);
    EXPECT_TRUE(f.session.image.writes().empty());
    EXPECT_EQ(f.editor.unavailableReason(), "You must be on track or in the garage.");
}

TEST(EngineEditor, AnUnknownEngineTypeIsLeftAsTheGameHasIt) {
    EngineEditorFixture f(builtInRelease("6T"));
    // Byte 5 matches no engine type, so the list has no selection and the write skips the byte.
    f.session.image.pokeByte(f.layout.playerField(f.map().EngineTypeOffset), 5);
    f.editor.readEngine();
    EXPECT_EQ(f.fields.cbEngineType.index(), -1);
    f.editor.writeEngine();
    EXPECT_EQ(f.session.image.peekByte(f.layout.playerField(f.map().EngineTypeOffset)), 5);
    EXPECT_FALSE(f.layout.wrote(f.layout.playerField(f.map().EngineTypeOffset)));
}

TEST(EngineEditor, ABrokenCarChainReadsFailureValues) {
    EngineEditorFixture f(builtInRelease("7A"));
    // Fields are set first, so the failure values must come from the read.
    f.fields.cTurbo.setChecked(true);
    f.fields.cbEngineType.setIndex(2);
    f.fields.seRedline.setValue(7000);
    // The pointer in the player's slot of the car list now names an address that the layout never
    // maps.
    f.session.image.pokeU32(GameLayout::kCarList + static_cast<GameAddress>(f.session.place().playerSlotOffset),
                            0x7FFF0000);  // the player's car pointer leads nowhere

    f.editor.readEngine();

    // The failure values are the first list entry, an unchecked turbo and a redline of 0. The
    // write that follows finds no car either and logs nothing.
    EXPECT_EQ(f.fields.cbEngineType.index(), 0);  // "Inline"
    EXPECT_FALSE(f.fields.cTurbo.checked());
    EXPECT_EQ(f.fields.seRedline.value(), 0);
    f.editor.writeEngine();
    EXPECT_TRUE(f.session.image.writes().empty());
}

TEST(EngineEditor, EngineTypeSetsTheCylinderLimit) {
    EngineEditorFixture f(builtInRelease("7D"));
    // Engine type 0 caps the cylinder count at 8 and type 2 caps it at 16, as the clamps below
    // show.
    f.fields.cbEngineType.userSelect(2);
    f.fields.seCylinders.setValue(12);
    // Switching to type 0 clamps 12 down to 8; switching back raises only the maximum, not the
    // count.
    f.fields.cbEngineType.userSelect(0);
    EXPECT_EQ(f.fields.seCylinders.value(), 8);
    f.fields.cbEngineType.userSelect(2);
    EXPECT_EQ(f.fields.seCylinders.value(), 8);
    EXPECT_EQ(f.fields.seCylinders.maximum(), 16);

    // A read does not move the limit: a count above it is clamped.
    f.fields.cbEngineType.userSelect(0);
    f.session.image.pokeByte(f.layout.playerField(f.map().EngineTypeOffset), 2);
    f.session.image.pokeByte(f.layout.playerField(f.map().CylindersOffset), 12);
    f.editor.readEngineValues();
    EXPECT_EQ(f.fields.seCylinders.value(), 8);
}

TEST(EngineEditor, FreezeAndPowerTicks) {
    EngineEditorFixture f(builtInRelease("6V"));
    // With the freeze box unchecked, a tick writes nothing.
    f.editor.freezeTick();
    EXPECT_TRUE(f.session.image.writes().empty());
    // Once the box is checked, a tick writes the page's engine, including turbo lag.
    f.fields.cEngineFreeze.setChecked(true);
    f.fields.veTurboLag.setValue(0.4);
    f.editor.freezeTick();
    EXPECT_TRUE(f.layout.wrote(f.layout.playerField(f.map().TurboLagOffset)));
    // The game holds the engine now: a frozen engine costs no write until the game changes it.
    f.session.image.clearWrites();
    f.editor.freezeTick();
    EXPECT_TRUE(f.session.image.writes().empty());

    f.session.image.clearWrites();
    // The power tick needs the patch; without it, there is no write.
    f.editor.powerTick();
    EXPECT_TRUE(f.session.image.writes().empty());
    // The patch bytes are placed directly and the box synced, so the tick writes power 2 to its
    // place.
    f.session.image.poke(*f.map().PowerPatchSite, f.map().PowerPatchOnBytes);
    f.editor.syncPowerOverwriteBox();
    f.fields.veOTPower2.setValue(0.66);
    f.editor.powerTick();
    EXPECT_EQ(f.session.image.peekFloat(*f.map().PowerValue2Address), 0.66F);
}

TEST(EngineEditor, PowerInfoText) {
    EngineEditorFixture f(builtInRelease("7D"));
    f.editor.sbPowerInfoClick();
    ASSERT_EQ(f.prompter.messages().size(), 1U);
    EXPECT_EQ(f.prompter.messages()[0].messageKind, MessageKind::Information);
    // rfind with start 0 can only match at position 0, so this checks that the text begins with
    // that line.
    EXPECT_EQ(
        f.prompter.messages()[0].text.rfind("Power values will reset everytime when you enter / leave garage.\r\n", 0),
        0U);
}

TEST(EngineEditor, BeforeReadRunsOnlyWhileAttached) {
    EngineEditorFixture f(builtInRelease("7D"));
    int runs = 0;
    // The hook counts its calls; the read with the game down must not run it.
    f.editor.setBeforeReadEngine([&] { ++runs; });
    f.session.setRunning(false);
    f.editor.readEngine();
    f.session.setRunning(true);
    f.editor.readEngine();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace gw
