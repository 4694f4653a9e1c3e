/*
 * Runs CarTypeEditor against a FakeSession of built-in releases, with GameLayout giving the
 * address of each field of each of the twelve car-type records. Tests poke game values into the
 * session's image, call readCarTypes to fill CarTypeFields through the field conversions, then
 * call writeCarTypes and check which addresses were written, in what order and with what bytes.
 * Releases with family06 set carry drivetrain, gear, cylinder and turbo fields; the others have
 * only eight fields. Further tests cover a detached game, an unmapped table, release-dependent
 * defaults and the panel layout.
 */
#include "editors/car_type_editor.h"

#include <gtest/gtest.h>

#include "support/game_image.h"
#include "fields/rpm.h"

namespace gw {
namespace {

using testing::FakeSession;
using testing::GameLayout;

class CarTypeEditorTest : public ::testing::TestWithParam<Release> {
protected:
    // Relies on member order: session first, then layout and fields built before editor is given
    // them.
    CarTypeEditorTest() : session(GetParam()), layout(session), editor(session, fields) {}

    const MemoryMap& map() { return session.map(); }

    FakeSession session;
    GameLayout layout;
    CarTypeFields fields;
    CarTypeEditor editor;
};

// Car type 4 of every release: each game value lands in its field with its conversion, and a write puts
// each field back at exactly the record's addresses, in the game's field order.
TEST_P(CarTypeEditorTest, ReadsAndWritesTheRecordOfTheRunningRelease) {
    const bool is06 = GetParam().family06;
    MemoryImage& image = session.image;
    // Values chosen to show each conversion: 999.6 is shown as 1000 cc, 209.42 as 2000 rpm,
    // 1.209e-12 as 1.209 and 8e-6 as 8.0.
    image.pokeFloat(layout.carType(4, map().CtWeightOffset), 1100.5F);
    image.pokeFloat(layout.carType(4, map().CtCCMinOffset), 999.6F);
    image.pokeFloat(layout.carType(4, map().CtCCMaxOffset), 3000.0F);
    image.pokeFloat(layout.carType(4, map().CtTorqueOffset), 2.225F);
    image.pokeFloat(layout.carType(4, map().CtPowerOffset), 0.19F);
    image.pokeFloat(layout.carType(4, map().CtIdleOffset), 209.42F);
    image.pokeFloat(layout.carType(4, map().CtResistanceOffset), 1.209e-12F);
    image.pokeFloat(layout.carType(4, map().CtInertiaOffset), 8e-6F);
    if (is06) {
        for (int type = 0; type < 12; ++type) {
            // Bytes 1..4 repeating across the types: type 4 gets 1 and shows index 0, type 7 gets
            // 4 and shows index 3, so byte n selects index n-1.
            image.pokeByte(layout.carType(type, map().CtDrivetrainOffset), static_cast<std::uint8_t>(1 + type % 4));
        }
        image.pokeByte(layout.carType(4, map().CtGearsMinOffset), 3);
        image.pokeByte(layout.carType(4, map().CtGearsMaxOffset), 8);
        image.pokeByte(layout.carType(4, map().CtCylMinOffset), 1);
        image.pokeByte(layout.carType(4, map().CtCylMaxOffset), 12);
        image.pokeFloat(layout.carType(4, map().CtTurboOffset), 0.6F);
    }

    editor.readCarTypes();

    EXPECT_DOUBLE_EQ(fields.veWeight[4].value(), 1100.5);
    EXPECT_EQ(fields.seCCMin[4].value(), 1000);
    EXPECT_EQ(fields.seCCMax[4].value(), 3000);
    EXPECT_DOUBLE_EQ(fields.veTorque[4].value(), 2.225);
    EXPECT_DOUBLE_EQ(fields.vePower[4].value(), 0.19);
    EXPECT_EQ(fields.seIdle[4].value(), 2000);
    EXPECT_DOUBLE_EQ(fields.veResistance[4].value(), 1.209);
    EXPECT_DOUBLE_EQ(fields.veInertia[4].value(), 8.0);
    if (is06) {
        EXPECT_EQ(fields.cbDrivetrain[4].index(), 0);
        EXPECT_EQ(fields.cbDrivetrain[7].index(), 3);
        EXPECT_EQ(fields.seGearsMax[4].value(), 8);
        EXPECT_EQ(fields.seCylMax[4].value(), 12);
        EXPECT_DOUBLE_EQ(fields.veTurbo[4].value(), 0.6);
    } else {
        // Without those fields the combo has no selection and the number fields stay 0.
        EXPECT_EQ(fields.cbDrivetrain[4].index(), -1);
        EXPECT_EQ(fields.seGearsMin[4].value(), 0);
        EXPECT_EQ(fields.seCylMax[4].value(), 0);
        EXPECT_DOUBLE_EQ(fields.veTurbo[4].value(), 0.0);
    }

    // The field order within one record as the game lays it out; the write must follow it record
    // by record.
    std::vector<MapEntry> order;
    if (is06) {
        order = {map().CtDrivetrainOffset, map().CtWeightOffset,  map().CtGearsMinOffset, map().CtGearsMaxOffset,
                 map().CtCylMinOffset,     map().CtCylMaxOffset,  map().CtCCMinOffset,    map().CtCCMaxOffset,
                 map().CtTorqueOffset,     map().CtPowerOffset,   map().CtTurboOffset,    map().CtIdleOffset,
                 map().CtResistanceOffset, map().CtInertiaOffset};
    } else {
        order = {map().CtWeightOffset, map().CtCCMinOffset, map().CtCCMaxOffset,       map().CtTorqueOffset,
                 map().CtPowerOffset,  map().CtIdleOffset,  map().CtResistanceOffset, map().CtInertiaOffset};
    }
    std::vector<GameAddress> expected;
    for (int type = 0; type < 12; ++type) {
        for (const MapEntry& field : order) expected.push_back(layout.carType(type, field));
    }
    layout.moveAway(expected);
    session.image.clearWrites();
    editor.writeCarTypes();
    // The write must reach exactly these addresses of all twelve records, in this order.
    EXPECT_EQ(layout.reached(expected), expected);

    // Shown rounded (1000 cc, 2000 rpm), written back as the game held them.
    EXPECT_EQ(image.peekFloat(layout.carType(4, map().CtCCMinOffset)), 999.6F);
    EXPECT_EQ(image.peekFloat(layout.carType(4, map().CtIdleOffset)), 209.42F);
    EXPECT_EQ(image.peekFloat(layout.carType(4, map().CtResistanceOffset)), 1.209e-12F);
    EXPECT_EQ(image.peekFloat(layout.carType(4, map().CtInertiaOffset)), 8e-6F);
    if (is06) {
        EXPECT_EQ(image.peekByte(layout.carType(4, map().CtDrivetrainOffset)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Releases, CarTypeEditorTest,
                         ::testing::Values(builtInRelease("6R"), builtInRelease("6U"), builtInRelease("6V"), builtInRelease("7A"), builtInRelease("7D")));

// A 0.7 record has no drivetrain, gear, cylinder or turbo fields: whatever the page holds for them, a
// write touches only the eight 0.7 fields and leaves every other byte of the table as the game has it.
TEST(CarTypeEditor, A07WriteLeavesEveryOtherByteOfTheTableAlone) {
    FakeSession session(builtInRelease("7B"));
    GameLayout layout(session);
    CarTypeFields fields;
    CarTypeEditor editor(session, fields);
    const MemoryMap& map = session.map();
    // Twelve records of 0x30 bytes, all filled with 0xAB so any stray write shows.
    const std::size_t size = 12 * 0x30;
    session.image.poke(layout.carTypeTable, std::vector<std::uint8_t>(size, 0xAB));
    for (std::size_t i = 0; i < 12; ++i) {
        // Values in the 0.6-only fields that must still never reach the game.
        fields.cbDrivetrain[i].setIndex(0);
        fields.seGearsMin[i].setValue(5);
        fields.seCylMax[i].setValue(12);
        fields.veTurbo[i].setValue(2.5);
    }

    editor.writeCarTypes();

    std::vector<bool> ownedBy07(size, false);
    for (std::size_t i = 0; i < 12; ++i) {
        for (const MapEntry* field : {&map.CtWeightOffset, &map.CtCCMinOffset, &map.CtCCMaxOffset, &map.CtTorqueOffset,
                                      &map.CtPowerOffset, &map.CtIdleOffset, &map.CtResistanceOffset,
                                      &map.CtInertiaOffset}) {
            // Marks the four bytes of each 0.7 field; for example, record 2's field at offset o
            // covers bytes 0x60+o to 0x63+o.
            for (std::size_t b = 0; b < 4; ++b) ownedBy07[i * 0x30 + **field + b] = true;
        }
    }
    const auto table = session.image.peek(layout.carTypeTable, size);
    for (std::size_t at = 0; at < size; ++at) {
        if (!ownedBy07[at]) {
            EXPECT_EQ(table[at], 0xAB) << "byte " << at;
        }
    }
    for (std::size_t at = 0; at < size; ++at) {
        // Every owned byte is written and no other byte is, so a skipped field fails here too.
        EXPECT_EQ(layout.wrote(layout.carTypeTable + static_cast<GameAddress>(at)), ownedBy07[at]) << "byte " << at;
    }
    EXPECT_FALSE(layout.wrote(layout.carTypeTable + 11 * 0x30 + 0x4));  // where 0.6 keeps the drivetrain
}

TEST(CarTypeEditor, ConversionsAtTheirEdges) {
    FakeSession session(builtInRelease("6T"));
    GameLayout layout(session);
    CarTypeFields fields;
    CarTypeEditor editor(session, fields);
    MemoryImage& image = session.image;
    const MemoryMap& map = session.map();
    // Trace: idle 104.71 reads as 1000; resistance 1.4174e-12 as 1.417; 5 cc is raised to the
    // minimum of 10 and 70000 cc capped at 65000; drivetrain byte 4 gives index 3; 12 gears are
    // capped at 9; bytes 0 and 7 select nothing.
    image.pokeFloat(layout.carType(0, map.CtIdleOffset), 104.71F);
    image.pokeFloat(layout.carType(0, map.CtResistanceOffset), 1.4174e-12F);
    image.pokeFloat(layout.carType(0, map.CtCCMinOffset), 5.0F);
    image.pokeFloat(layout.carType(0, map.CtCCMaxOffset), 70000.0F);
    image.pokeByte(layout.carType(0, map.CtDrivetrainOffset), 4);
    image.pokeByte(layout.carType(0, map.CtGearsMaxOffset), 12);
    image.pokeByte(layout.carType(1, map.CtDrivetrainOffset), 0);
    image.pokeByte(layout.carType(2, map.CtDrivetrainOffset), 7);

    editor.readCarTypes();

    EXPECT_EQ(fields.seIdle[0].value(), 1000);
    EXPECT_DOUBLE_EQ(fields.veResistance[0].value(), 1.417);
    EXPECT_EQ(fields.seCCMin[0].value(), 10);
    EXPECT_EQ(fields.seCCMax[0].value(), 65000);
    EXPECT_EQ(fields.cbDrivetrain[0].index(), 3);  // "Default"
    EXPECT_EQ(fields.seGearsMax[0].value(), 9);    // the field holds at most 9
    EXPECT_EQ(fields.cbDrivetrain[1].index(), -1);
    EXPECT_EQ(fields.cbDrivetrain[2].index(), -1);

    editor.writeCarTypes();

    // Values the page only rounds go back as the game held them; values its limits changed, as limited.
    EXPECT_EQ(image.peekFloat(layout.carType(0, map.CtIdleOffset)), 104.71F);
    EXPECT_EQ(image.peekFloat(layout.carType(0, map.CtResistanceOffset)), 1.4174e-12F);
    // 5 cc was raised to 10 on reading, so 10 goes back rather than 5.
    EXPECT_EQ(image.peekFloat(layout.carType(0, map.CtCCMinOffset)), 10.0F);
    EXPECT_EQ(image.peekByte(layout.carType(0, map.CtDrivetrainOffset)), 4);
    EXPECT_EQ(image.peekByte(layout.carType(0, map.CtGearsMaxOffset)), 9);
    // No selection: the game keeps its byte instead of getting a made-up one.
    EXPECT_EQ(image.peekByte(layout.carType(2, map.CtDrivetrainOffset)), 7);
    // A drivetrain with no selection is not written at all, not even with the game's own byte.
    EXPECT_FALSE(layout.wrote(layout.carType(1, map.CtDrivetrainOffset)));

    fields.cbDrivetrain[3].setIndex(0);
    editor.writeCarTypes();
    // Index 0 writes byte 1, the inverse of reading byte n as index n-1.
    EXPECT_EQ(image.peekByte(layout.carType(3, map.CtDrivetrainOffset)), 1);  // "Rear"
}

TEST(CarTypeEditor, NothingHappensWhileTheGameIsNotAttached) {
    FakeSession session(builtInRelease("6R"));
    GameLayout layout(session);
    CarTypeFields fields;
    CarTypeEditor editor(session, fields);
    session.image.pokeFloat(layout.carType(0, session.map().CtWeightOffset), 5.0F);
    // With the game detached, the read and write buttons do nothing: the field keeps 1.0 and no
    // byte is written.
    session.setRunning(false);
    fields.veWeight[0].setValue(1.0);

    editor.sbReadCTClick();
    editor.sbWriteCTClick();

    EXPECT_DOUBLE_EQ(fields.veWeight[0].value(), 1.0);
    EXPECT_TRUE(session.image.writes().empty());
}

TEST(CarTypeEditor, ABrokenTableAddressReadsAsZeros) {
    FakeSession session(builtInRelease("6R"));
    CarTypeFields fields;
    // No table is mapped, so every read fails and gives zero.
    CarTypeEditor editor(session, fields);  // nothing mapped
    fields.veWeight[3].setValue(7.0);
    fields.seIdle[3].setValue(900);

    editor.readCarTypes();

    EXPECT_DOUBLE_EQ(fields.veWeight[3].value(), 0.0);
    EXPECT_EQ(fields.seIdle[3].value(), 0);
    EXPECT_EQ(fields.cbDrivetrain[3].index(), -1);
    // Zero is below that field's lowest value, so the field holds 10.
    EXPECT_EQ(fields.seCCMin[3].value(), 10);  // its range starts at 10
}

TEST(CarTypeEditor, DefaultsFollowTheReleaseFamily) {
    FakeSession session(builtInRelease("6R"));
    CarTypeFields fields;
    CarTypeEditor editor(session, fields);

    editor.sbLoadDefaultClick();
    // The 6R table sets drivetrain index 0, weight 0 for type 7, 8 cylinders minimum and 4000 rpm
    // idle for type 10.
    EXPECT_EQ(fields.cbDrivetrain[0].index(), 0);
    EXPECT_DOUBLE_EQ(fields.veWeight[7].value(), 0.0);
    EXPECT_EQ(fields.seCylMin[10].value(), 8);
    EXPECT_EQ(fields.seIdle[10].value(), 4000);

    // No release recognised yet: the 0.7 table, which leaves the weight alone.
    struct NoRelease : FakeSession {
        // An empty release code stands for no recognised release.
        std::string_view releaseCode() const override { return {}; }
    } none;
    CarTypeFields fresh;
    fresh.veWeight[7].setValue(3.0);
    CarTypeEditor noRelease(none, fresh);
    noRelease.loadCarTypeDefaults();
    EXPECT_EQ(fresh.seCCMax[6].value(), 1200);
    EXPECT_DOUBLE_EQ(fresh.veTorque[6].value(), 0.8);
    // The 0.7 defaults leave the weight as the user set it.
    EXPECT_DOUBLE_EQ(fresh.veWeight[7].value(), 3.0);
}

TEST(CarTypeEditor, LayoutFollowsTheFamily) {
    FakeSession session(builtInRelease("7A"));
    CarTypeFields fields;
    CarTypeEditor editor(session, fields);
    std::vector<bool> told;
    editor.setPan07Observer([&](bool visible) { told.push_back(visible); });

    // false marks the 0.7 family: its panel is shown, the 0.6-only fields stay visible but are
    // disabled, and the shared fields stay enabled.
    editor.applyCarTypeLayout(false);
    EXPECT_TRUE(editor.pan07Visible());
    EXPECT_FALSE(fields.cbDrivetrain[0].enabled());
    EXPECT_FALSE(fields.veTurbo[11].enabled());
    EXPECT_TRUE(fields.veTurbo[11].visible());
    EXPECT_TRUE(fields.veWeight[11].enabled());

    editor.applyCarTypeLayout(true);
    EXPECT_FALSE(editor.pan07Visible());
    EXPECT_TRUE(fields.seCylMax[5].enabled());
    // The observer was told of each visibility change in turn.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace gw
