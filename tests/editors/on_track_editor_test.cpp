#include "editors/on_track_editor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/game_image.h"
#include "platform/fake/recording_prompter.h"

namespace gw {
namespace {

using testing::FakeSession;
using testing::GameLayout;

struct OnTrackFixture {
    explicit OnTrackFixture(Release release, bool separateWheelCar = true)
        : session(release), layout(session, separateWheelCar) {}

    const MemoryMap& map() { return session.map(); }
    GameAddress colourSlot(std::string_view panel) {
        for (std::size_t i = 0; i < kTyreColourSlots.size(); ++i) {
            if (kTyreColourSlots[i].panel == panel) return layout.playerField(map().TyreColourOffsets[i]);
        }
        return 0;
    }

    FakeSession session;
    GameLayout layout;
    OnTrackFields fields;
    RecordingPrompter prompter;
    OnTrackEditor editor{session, fields, prompter};
};

class OnTrackReleases : public ::testing::TestWithParam<Release> {};

// Every value of the page comes from, and goes back to, the running release's place: car fields of the
// player's car, gravity, wheels through the wheel chain (0.6U has its own), tyre colour slots and the
// skid-mark site. A Write sends only what the game does not hold: nothing when it holds the page.
TEST_P(OnTrackReleases, ReadsAndWritesAtTheReleaseAddresses) {
    OnTrackFixture f(GetParam());
    const MemoryMap& map = f.map();
    MemoryImage& image = f.session.image;
    image.pokeFloat(f.layout.playerField(map.TurboSpeedOffset), 0.5F);
    image.pokeFloat(f.layout.playerField(map.FuelLeftOffset), 0.75F);
    image.pokeByte(f.layout.playerField(map.DialsTypeOffset), 4);
    image.pokeByte(f.layout.playerField(map.MuteEngineOffset), 0);
    image.pokeByte(f.layout.playerField(map.MuteTyresOffset), 1);
    image.pokeFloat(f.layout.gravity(), -9.81F);
    image.pokeByte(f.layout.playerField(map.GearBoxTypeOffset), 3);
    image.pokeByte(f.layout.playerField(map.GearCountOffset), 6);
    image.pokeFloat(f.layout.playerField(map.GearRatio8Offset), 0.8F);
    image.pokeFloat(f.layout.playerField(map.DriverPosZOffset), 0.3F);
    image.pokeFloat(f.layout.wheelField(3, kWheelFieldOffsets[14]), -1.5F);  // wheel 3 camber
    image.pokeFloat(f.layout.wheelField(4, kWheelFieldOffsets[26]), 0.25F);  // wheel 4 lower strut damage
    image.poke(f.colourSlot("pcRearMiddle2"), std::vector<std::uint8_t>{0x10, 0x20, 0x30});
    image.pokeFloat(*map.SkidmarkFactorSite, -2.0F);

    f.editor.sbReadOTClick();

    EXPECT_DOUBLE_EQ(f.fields.veTurboSpeed.value(), 0.5);
    EXPECT_DOUBLE_EQ(f.fields.veFuelLeft.value(), 0.75);
    EXPECT_EQ(f.fields.seDialsType.value(), 4);
    EXPECT_TRUE(f.fields.cMuteEngine.checked());
    EXPECT_FALSE(f.fields.cMuteTyres.checked());
    EXPECT_DOUBLE_EQ(f.fields.veGravity.value(), 9.81);
    EXPECT_EQ(f.fields.cbGearBoxType.index(), 3);
    EXPECT_EQ(f.fields.seGears.value(), 6);
    EXPECT_DOUBLE_EQ(f.fields.veGear[7]->value(), 0.8);
    EXPECT_DOUBLE_EQ(f.fields.veDriverPosZ.value(), 0.3);
    EXPECT_DOUBLE_EQ(f.fields.wheel(2, 14).value(), -1.5);
    EXPECT_DOUBLE_EQ(f.fields.wheel(3, 26).value(), 0.25);
    EXPECT_EQ(f.fields.findAs<ColourField>("pcRearMiddle2")->colour(), 0x302010U);
    EXPECT_EQ(f.fields.rgSkidmarks.index(), 1);

    std::vector<GameAddress> expected;
    for (const MapEntry* e :
         {&map.TurboSpeedOffset, &map.TurboTimeOffset, &map.ClutchWearOffset, &map.ClutchPressureOffset,
          &map.FuelLeftOffset, &map.DialsTypeOffset, &map.EngineMufflerOffset, &map.AirMufflerOffset,
          &map.MuteEngineOffset, &map.MuteTyresOffset}) {
        expected.push_back(f.layout.playerField(*e));
    }
    expected.push_back(f.layout.gravity());
    for (const MapEntry* e :
         {&map.GearBoxTypeOffset, &map.GearCountOffset, &map.ReverseRatioOffset, &map.GearRatio1Offset,
          &map.GearRatio2Offset, &map.GearRatio3Offset, &map.GearRatio4Offset, &map.GearRatio5Offset,
          &map.GearRatio6Offset, &map.GearRatio7Offset, &map.GearRatio8Offset, &map.FinalDriveOffset,
          &map.ViewPosXOffset, &map.ViewPosYOffset, &map.ViewPosZOffset, &map.DriverPosXOffset,
          &map.DriverPosYOffset, &map.DriverPosZOffset}) {
        expected.push_back(f.layout.playerField(*e));
    }
    for (int wheel = 1; wheel <= 4; ++wheel) {
        for (const std::int32_t offset : kWheelFieldOffsets) expected.push_back(f.layout.wheelField(wheel, offset));
    }
    for (const TyreColourSlot& slot : kTyreColourSlots) expected.push_back(f.colourSlot(slot.panel));
    expected.push_back(*map.SkidmarkFactorSite);

    // What was read goes back as the game holds it: nothing to send.
    f.editor.sbWriteOTClick();
    EXPECT_TRUE(image.writes().empty());

    f.layout.moveAway(expected);
    image.clearWrites();
    f.editor.sbWriteOTClick();
    EXPECT_EQ(f.layout.reached(expected), expected);

    EXPECT_EQ(image.peekFloat(f.layout.gravity()), -9.81F);
    EXPECT_EQ(image.peekByte(f.layout.playerField(map.MuteEngineOffset)), 0);
    // A byte that is neither of the box's two goes back as the game held it while the box is unchanged.
    EXPECT_EQ(image.peekByte(f.layout.playerField(map.MuteTyresOffset)), 1);
    EXPECT_EQ(image.peek(f.colourSlot("pcRearMiddle2"), 4), (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0}));
    EXPECT_EQ(image.peekFloat(*map.SkidmarkFactorSite), -2.0F);
    EXPECT_EQ(image.peekFloat(f.layout.wheelField(3, kWheelFieldOffsets[14])), -1.5F);
    // The skid-mark page is read-only again after the write.
    EXPECT_EQ(image.protectionAt(*map.SkidmarkFactorSite), PageProtection::ReadOnly);
}

INSTANTIATE_TEST_SUITE_P(Releases, OnTrackReleases,
                         ::testing::Values(builtInRelease("6R"), builtInRelease("6U"), builtInRelease("6V"), builtInRelease("7A"), builtInRelease("7D")));

TEST(OnTrackEditor, TheWheelsBelongToTheCarOfTheWheelChain) {
    OnTrackFixture f(builtInRelease("7B"));
    f.session.setPlayerSlot(3);
    f.session.image.pokeU32(GameLayout::kCarList + 0xC, GameLayout::kPlayerCar);
    f.session.image.pokeFloat(GameLayout::kPlayerCar + *f.map().FuelLeftOffset, 12.0F);
    f.session.image.pokeFloat(f.layout.wheelField(1, wheel::RideHeightOffset), 0.11F);

    f.editor.readOnTrackValues();

    EXPECT_DOUBLE_EQ(f.fields.veFuelLeft.value(), 12.0);
    EXPECT_DOUBLE_EQ(f.fields.wheel(0, 0).value(), 0.11);
}

TEST(OnTrackEditor, FieldLimitsAndRoundingShapeWhatIsWrittenBack) {
    OnTrackFixture f(builtInRelease("6T"));
    const MemoryMap& map = f.map();
    MemoryImage& image = f.session.image;
    image.pokeFloat(f.layout.playerField(map.TurboSpeedOffset), 0.001F);
    image.pokeFloat(f.layout.playerField(map.EngineMufflerOffset), -3.0F);
    image.pokeFloat(f.layout.gravity(), -150.0F);
    image.pokeFloat(f.layout.wheelField(2, wheel::ToeInOffset), 0.0123456F);
    image.pokeByte(f.layout.playerField(map.DialsTypeOffset), 9);
    image.pokeFloat(*map.SkidmarkFactorSite, 2.0F);

    f.editor.readOnTrackValues();
    EXPECT_DOUBLE_EQ(f.fields.veGravity.value(), 100.0);
    EXPECT_EQ(f.fields.seDialsType.value(), 6);
    EXPECT_EQ(f.fields.rgSkidmarks.index(), 2);
    f.fields.rgSkidmarks.setIndex(0);
    f.editor.writeOnTrackValues();

    EXPECT_EQ(image.peekFloat(f.layout.playerField(map.TurboSpeedOffset)), 0.01F);
    EXPECT_EQ(image.peekFloat(f.layout.playerField(map.EngineMufflerOffset)), 0.0F);
    EXPECT_EQ(image.peekFloat(f.layout.gravity()), -100.0F);
    // Only rounded by the page (0.012): the game's own value goes back.
    EXPECT_EQ(image.peekFloat(f.layout.wheelField(2, wheel::ToeInOffset)), 0.0123456F);
    f.fields.findAs<FloatField>("veOTToeIn2")->setValue(0.0204);
    f.editor.writeOnTrackValues();
    EXPECT_EQ(image.peekFloat(f.layout.wheelField(2, wheel::ToeInOffset)), 0.02F);
    EXPECT_EQ(image.peekU32(*map.SkidmarkFactorSite), 0x3F99999AU);

    // Any other skid-mark value reads as "Default".
    image.pokeFloat(*map.SkidmarkFactorSite, 1.9F);
    f.editor.readOnTrackValues();
    EXPECT_EQ(f.fields.rgSkidmarks.index(), 0);
}

TEST(OnTrackEditor, GravityBoxOnlyGuardsTheField) {
    OnTrackFixture f(builtInRelease("7D"));
    f.fields.cGravity.setChecked(true);
    EXPECT_TRUE(f.fields.veGravity.enabled());
    f.fields.veGravity.setValue(3.5);
    f.fields.cGravity.setChecked(false);
    EXPECT_FALSE(f.fields.veGravity.enabled());
    EXPECT_DOUBLE_EQ(f.fields.veGravity.value(), 9.81);
    EXPECT_TRUE(f.session.image.writes().empty());

    f.editor.writeOnTrackValues();
    EXPECT_EQ(f.session.image.peekFloat(f.layout.gravity()), -9.81F);

    f.fields.veGravity.setValue(1.0);
    f.editor.cGravityClick();
    EXPECT_DOUBLE_EQ(f.fields.veGravity.value(), 9.81);
}

// Unknown gear-box type and skid-mark choice: nothing is invented for the game.
TEST(OnTrackEditor, NoSelectionLeavesTheGameByte) {
    OnTrackFixture f(builtInRelease("6U"));
    const GameAddress type = f.layout.playerField(f.map().GearBoxTypeOffset);
    f.session.image.pokeByte(type, 9);
    f.session.image.pokeFloat(*f.map().SkidmarkFactorSite, 1.9F);
    f.editor.readOnTrackValues();
    EXPECT_EQ(f.fields.cbGearBoxType.index(), -1);

    f.fields.rgSkidmarks.setIndex(-1);  // as a value file without the key may leave it
    f.editor.writeOnTrackValues();
    EXPECT_EQ(f.session.image.peekByte(type), 9);
    EXPECT_FALSE(f.layout.wrote(type));
    EXPECT_FALSE(f.layout.wrote(*f.map().SkidmarkFactorSite));
}

TEST(OnTrackEditor, WriteSaysWhyItCannotWrite) {
    OnTrackFixture f(builtInRelease("7A"));
    f.session.setRunning(false);
    f.editor.sbWriteOTClick();
    f.session.setRunning(true);
    f.session.setOnTrack(false);
    f.editor.sbWriteOTClick();
    f.fields.veFuelLeft.setValue(4.0);
    f.session.image.pokeFloat(f.layout.playerField(f.map().FuelLeftOffset), 9.0F);
    f.editor.sbReadOTClick();
    f.editor.tabOnTrackShow();

    const auto messages = f.prompter.messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[0].text, "LFS is not running.");
    EXPECT_EQ(messages[1].text, "You must be on track.");
    EXPECT_EQ(messages[1].messageKind, MessageKind::Error);
    EXPECT_TRUE(f.session.image.writes().empty());
    EXPECT_DOUBLE_EQ(f.fields.veFuelLeft.value(), 4.0);
    EXPECT_EQ(f.editor.unavailableReason(), "You must be on track.");
}

// The page holds the car's values only after a read on track that reached every value; off track, or
// with a broken pointer chain, it holds defaults or failure zeros and says so.
TEST(OnTrackEditor, ThePageCountsAsReadOnlyAfterAWholeRead) {
    OnTrackFixture f(builtInRelease("7D"));
    EXPECT_FALSE(f.fields.lValuesRead.lit());
    f.session.setOnTrack(false);
    f.editor.tabOnTrackShow();
    EXPECT_FALSE(f.fields.lValuesRead.lit());

    f.session.setOnTrack(true);
    f.editor.sbReadOTClick();
    EXPECT_TRUE(f.fields.lValuesRead.lit());

    f.session.image.pokeU32(*f.map().CarListPointer, 0x7FFF0000);  // the car list leads nowhere
    f.editor.sbReadOTClick();
    EXPECT_FALSE(f.fields.lValuesRead.lit());
}

// The skid-mark value is written only through a protection change, which is undone afterwards.
TEST(OnTrackEditor, SkidmarkWriteNeedsTheProtectionChange) {
    OnTrackFixture f(builtInRelease("6V"));
    const GameAddress site = *f.map().SkidmarkFactorSite;
    f.editor.writeSkidmarkFactor(-2.0F);
    EXPECT_EQ(f.session.image.peekFloat(site), -2.0F);
    EXPECT_EQ(f.session.image.protectionAt(site), PageProtection::ReadOnly);

    // An unmapped site: the protection change fails and nothing is written.
    f.session.image.unmap(testing::pageOf(site));
    f.session.image.clearWrites();
    f.editor.writeSkidmarkFactor(2.0F);
    EXPECT_TRUE(f.session.image.writes().empty());
    EXPECT_EQ(f.editor.readSkidmarkFactor(), 0.0F);
}

TEST(OnTrackEditor, ABrokenChainReadsFailureValues) {
    OnTrackFixture f(builtInRelease("7D"));
    f.fields.veFuelLeft.setValue(5.0);
    f.fields.wheel(1, 3).setValue(2.0);
    f.fields.findAs<ColourField>("pcFrontOuter1")->setColour(0x123456);
    f.fields.cMuteEngine.setChecked(false);
    f.session.image.pokeU32(*f.map().CarListPointer, 0x7FFF0000);  // the car list leads nowhere

    f.editor.readOnTrackValues();

    EXPECT_DOUBLE_EQ(f.fields.veFuelLeft.value(), 0.0);
    EXPECT_DOUBLE_EQ(f.fields.wheel(1, 3).value(), 0.0);
    EXPECT_EQ(f.fields.findAs<ColourField>("pcFrontOuter1")->colour(), 0U);
    EXPECT_TRUE(f.fields.cMuteEngine.checked());  // a failed read gives 0, the "muted" byte
    EXPECT_DOUBLE_EQ(f.fields.veTurboSpeed.value(), 0.01);

    const std::vector<GameAddress> outside = {f.layout.gravity(), *f.map().SkidmarkFactorSite};
    f.layout.moveAway(outside);
    f.session.image.clearWrites();
    f.editor.writeOnTrackValues();
    // Only the places outside the broken chain are written: gravity and the skid marks.
    EXPECT_EQ(f.layout.reached(outside), outside);
    for (const auto& write : f.session.image.writes()) {
        EXPECT_TRUE(std::any_of(outside.begin(), outside.end(),
                                [&](GameAddress place) { return write.address - place < 4; }))
            << std::hex << write.address;
    }
}

}  // namespace
}  // namespace gw
