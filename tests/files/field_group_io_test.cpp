/*
 * Tests that pages of fields are written to and read back from ini text. Saving walks a field
 * group or a section layout and writes one key per field. Loading goes through `FieldValues`:
 * `read` parses and checks every key of a layout and returns nothing on success, then `apply`
 * writes the parsed values into the fields. `loadFieldGroup` does both steps for one group and
 * returns an optional `ValueError`. The tests pin down exact key order and text, the
 * all-or-nothing rule for bad values, that missing keys leave fields untouched, and the wording of
 * the messages built from these results.
 */
#include "files/field_group_io.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fields/defaults.h"
#include "fields/field_sets.h"
#include "files/field_snapshot.h"
#include "files/page_sections.h"

namespace gw {
namespace {

using test::fillDistinct;
using test::FieldSnapshot;
using test::snapshot;

// Expected CarType key order, compared as a whole vector, so an added, dropped or moved key fails
// the test. It holds 168 keys: for each of the twelve indices 0 to 11 there are six ve keys, seven
// se keys and one cb key.
const std::vector<std::string> kCarTypeKeyOrder = {
    "veWeight1", "veTorque1", "vePower1", "veTurbo1", "veWeight5", "veTorque5", "vePower5", "veTurbo5",
    "veTurbo2", "vePower2", "veTorque2", "veWeight2", "veWeight4", "veTorque4", "vePower4", "veTurbo4",
    "veWeight10", "veTorque10", "vePower10", "veTurbo10", "veTurbo11", "vePower11", "veTorque11", "veWeight11",
    "veInertia1", "veResistance1", "veInertia5", "veResistance5", "veResistance2", "veInertia2", "veInertia4",
    "veResistance4", "veInertia10", "veResistance10", "veResistance11", "veInertia11", "veTurbo3", "vePower3",
    "veTorque3", "veWeight3", "veResistance3", "veInertia3", "veWeight0", "veTorque0", "vePower0", "veTurbo0",
    "veInertia0", "veResistance0", "veWeight9", "veTorque9", "vePower9", "veTurbo9", "veTurbo6", "vePower6",
    "veTorque6", "veWeight6", "veWeight8", "veTorque8", "vePower8", "veTurbo8", "veInertia9", "veResistance9",
    "veResistance6", "veInertia6", "veInertia8", "veResistance8", "veTurbo7", "vePower7", "veTorque7",
    "veWeight7", "veResistance7", "veInertia7", "seGearsMin1", "seGearsMax1", "seCylMin1", "seCylMax1",
    "seCCMin1", "seCCMax1", "seGearsMin2", "seGearsMax2", "seCylMin2", "seCylMax2", "seCCMin2", "seCCMax2",
    "seGearsMin4", "seGearsMax4", "seCylMin4", "seCylMax4", "seCCMin4", "seCCMax4", "seGearsMin5",
    "seGearsMax5", "seCylMin5", "seCylMax5", "seCCMin5", "seCCMax5", "seGearsMin10", "seGearsMin11",
    "seGearsMax11", "seCylMin11", "seCylMax11", "seCCMin11", "seCCMax11", "seCCMax10", "seCCMin10",
    "seCylMax10", "seCylMin10", "seGearsMax10", "seIdle1", "seIdle2", "seIdle4", "seIdle5", "seIdle10",
    "seIdle11", "seGearsMin3", "seGearsMax3", "seCylMin3", "seCylMax3", "seCCMin3", "seCCMax3", "seIdle3",
    "seGearsMin0", "seGearsMax0", "seCylMin0", "seCylMax0", "seCCMin0", "seCCMax0", "seIdle0", "seGearsMin6",
    "seGearsMax6", "seCylMin6", "seCylMax6", "seCCMin6", "seCCMax6", "seGearsMin8", "seGearsMax8", "seCylMin8",
    "seCylMax8", "seCCMin8", "seCCMax8", "seGearsMin9", "seGearsMax9", "seCylMin9", "seCylMax9", "seCCMin9",
    "seCCMax9", "seIdle6", "seIdle8", "seIdle9", "seGearsMin7", "seGearsMax7", "seCylMin7", "seCylMax7",
    "seCCMin7", "seCCMax7", "seIdle7", "cbDrivetrain1", "cbDrivetrain5", "cbDrivetrain2", "cbDrivetrain4",
    "cbDrivetrain10", "cbDrivetrain11", "cbDrivetrain3", "cbDrivetrain0", "cbDrivetrain9", "cbDrivetrain6",
    "cbDrivetrain8", "cbDrivetrain7"};

// gbMisc, gbGearBox, gbViews, gbTyresSuspension, gbTyreColors, then the skid-mark choice.
const std::vector<std::string> kOnTrackKeyOrder = {
    "veEngineMuffler", "veAirMuffler", "veFuelLeft", "veClutchWear", "veClutchPressure", "veTurboSpeed",
    "veTurboBlowoffTime", "veGravity", "seDialsType", "cMuteEngine", "cMuteTyres", "cGravity", "veGear7",
    "veGear4", "veGear3", "veGear2", "veGear1", "veGear5", "veGear6", "veGearReverse", "veGearFD", "veGear8",
    "seGears", "cbGearBoxType", "veDriverPosZ", "veDriverPosY", "veDriverPosX", "veViewPosZ", "veViewPosY",
    "veViewPosX", "veOTDimension1", "veOTToeIn1", "veOTMotionRange1", "veOTRebound1", "veOTBump1",
    "veOTStiffness1", "veOTRideHeight1", "veOTWeight1", "veOTBrakePower1", "veOTDimension2", "veOTToeIn2",
    "veOTMotionRange2", "veOTRebound2", "veOTBump2", "veOTStiffness2", "veOTRideHeight2", "veOTWeight2",
    "veOTBrakePower2", "veOTDimension3", "veOTToeIn3", "veOTMotionRange3", "veOTRebound3", "veOTBump3",
    "veOTStiffness3", "veOTRideHeight3", "veOTWeight3", "veOTBrakePower3", "veOTDimension4", "veOTToeIn4",
    "veOTMotionRange4", "veOTRebound4", "veOTBump4", "veOTStiffness4", "veOTRideHeight4", "veOTWeight4",
    "veOTBrakePower4", "veOTPosX1", "veOTStartPosX1", "veOTPressure1", "veOTProgressiveSteer1", "veOTPosX2",
    "veOTStartPosX2", "veOTPressure2", "veOTProgressiveSteer2", "veOTPosX3", "veOTStartPosX3", "veOTPressure3",
    "veOTProgressiveSteer3", "veOTPosX4", "veOTStartPosX4", "veOTPressure4", "veOTProgressiveSteer4",
    "veOTStrutDmgMod1", "veOTStrutSturdiness1", "veOTDamperSturdiness1", "veOTDamperDmgMod1",
    "veOTUpperStrutPosY1", "veOTUpperStrutPosX1", "veOTDiameter1", "veOTCamber1", "veOTLowerStrutPosX1",
    "veOTLowerStrutPosY1", "veOTStrutDmgMod2", "veOTStrutSturdiness2", "veOTDamperSturdiness2",
    "veOTDamperDmgMod2", "veOTUpperStrutPosY2", "veOTUpperStrutPosX2", "veOTDiameter2", "veOTCamber2",
    "veOTLowerStrutPosX2", "veOTLowerStrutPosY2", "veOTStrutDmgMod3", "veOTStrutSturdiness3",
    "veOTDamperSturdiness3", "veOTDamperDmgMod3", "veOTUpperStrutPosY3", "veOTUpperStrutPosX3",
    "veOTDiameter3", "veOTCamber3", "veOTLowerStrutPosX3", "veOTLowerStrutPosY3", "veOTStrutDmgMod4",
    "veOTStrutSturdiness4", "veOTDamperSturdiness4", "veOTDamperDmgMod4", "veOTUpperStrutPosY4",
    "veOTUpperStrutPosX4", "veOTDiameter4", "veOTCamber4", "veOTLowerStrutPosX4", "veOTLowerStrutPosY4",
    "veOTUpperStrutDamage1", "veOTLowerStrutDamage1", "veOTDamperDamage1", "veOTUpperStrutDamage2",
    "veOTLowerStrutDamage2", "veOTDamperDamage2", "veOTUpperStrutDamage3", "veOTLowerStrutDamage3",
    "veOTDamperDamage3", "veOTUpperStrutDamage4", "veOTLowerStrutDamage4", "veOTDamperDamage4", "veOTPosY1",
    "veOTPosY2", "veOTPosY3", "veOTPosY4", "pcFrontInner1", "pcFrontInner2", "pcFrontInner4", "pcFrontInner3",
    "pcFrontMiddle1", "pcFrontMiddle2", "pcFrontMiddle4", "pcFrontMiddle3", "pcFrontOuter4", "pcFrontOuter3",
    "pcFrontOuter2", "pcFrontOuter1", "pcRearOuter1", "pcRearOuter2", "pcRearOuter4", "pcRearOuter3",
    "pcRearMiddle1", "pcRearMiddle2", "pcRearMiddle4", "pcRearMiddle3", "pcRearInner4", "pcRearInner3",
    "pcRearInner2", "pcRearInner1", "Skidmarks"};

// Returns the section's key names in file order, so comparing the result with a vector checks both
// the count and the order of the keys.
std::vector<std::string> keysOf(IniFile& ini, std::string_view section) { return ini.keyNames(section); }

// Pins the exact text of one group. Floats are written as 20 hex digits holding the 80-bit value
// low byte first. For 2000 = 1.953125 * 2^10, the exponent 16383 + 10 = 0x4009 gives the final
// bytes 09 40 and the mantissa's top byte is FA. Integers are written in decimal, boxes as TRUE or
// FALSE, and the choice as its index.
TEST(FieldGroupIo, EngineExampleByteForByte) {
    FieldSets fields;
    EngineFields& engine = fields.engine;
    // Index 2 is what appears as cbEngineType=2 in the expected text.
    engine.cbEngineType.userSelect(2);  // "V"
    engine.veTurboLag.setValue(0.5);
    engine.veTurboPressure.setValue(1.5);
    engine.veDisplacement.setValue(2000);
    engine.veResistance.setValue(0.25);
    engine.veInertia.setValue(1.0);
    engine.seCylinders.setValue(8);
    engine.seRedline.setValue(7000);
    engine.seIdle.setValue(1000);
    engine.seEngineHealth.setValue(100);
    engine.cTurbo.setChecked(true);
    engine.cEngineFreeze.setChecked(false);

    IniFile ini;
    saveFieldGroup(ini, engine.gbEngine, "Engine");
    // Lines end in CRLF, and in the output the floats come first, then the integers, the boxes and
    // the choice.
    EXPECT_EQ(ini.text(),
              "[Engine]\r\n"
              "veTurboLag=0000000000000080FE3F\r\n"
              "veTurboPressure=00000000000000C0FF3F\r\n"
              "veDisplacement=00000000000000FA0940\r\n"
              "veResistance=0000000000000080FD3F\r\n"
              "veInertia=0000000000000080FF3F\r\n"
              "seCylinders=8\r\n"
              "seRedline=7000\r\n"
              "seIdle=1000\r\n"
              "seEngineHealth=100\r\n"
              "cTurbo=TRUE\r\n"
              "cEngineFreeze=FALSE\r\n"
              "cbEngineType=2\r\n");
}

// Checks key order and some factory values. veWeight0's text is the encoding of 0.15 and
// veInertia0's is the encoding of 8.0, the same strings the extended-float examples use.
TEST(FieldGroupIo, CarTypeSectionHasThe168KeysInOrderWithFactoryValues) {
    FieldSets fields;
    applyCarTypeDefaults(fields.carTypes, true);
    IniFile ini;
    saveSection(ini, carTypeSection(fields.carTypes));
    EXPECT_EQ(keysOf(ini, "CarType"), kCarTypeKeyOrder);
    EXPECT_EQ(ini.read("CarType", "veWeight0"), "0098999999999999FC3F");
    EXPECT_EQ(ini.read("CarType", "veInertia0"), "00000000000000800240");
    EXPECT_EQ(ini.read("CarType", "seCCMax0"), "2000");
    EXPECT_EQ(ini.read("CarType", "seIdle0"), "1000");
    EXPECT_EQ(ini.read("CarType", "cbDrivetrain0"), "0");
}

// Only the order of the keys is checked here, not their values; Skidmarks is the single key
// written after the keys of the five groups.
TEST(FieldGroupIo, OnTrackSectionWritesTheFiveGroupsThenSkidmarks) {
    FieldSets fields;
    IniFile ini;
    saveSection(ini, onTrackSection(fields.onTrack));
    EXPECT_EQ(keysOf(ini, "OnTrack"), kOnTrackKeyOrder);
}

// Saves every section, reparses the saved text into a fresh IniFile and loads it into a second
// FieldSets. This covers text parsing as well as writing. Values such as 1.125 + 0.001 (n = 1) are
// not exact in binary, so equal snapshots show that the hex form keeps every bit of a double.
// Fields outside the saved sections keep their defaults in both sets and so also compare equal.
TEST(FieldGroupIo, EveryPageRoundTrips) {
    FieldSets source;
    fillDistinct(source);
    IniFile ini;
    for (const SectionLayout& layout : allSections(source)) saveSection(ini, layout);

    IniFile reread;
    reread.setText(ini.text());
    FieldSets target;
    for (const SectionLayout& layout : allSections(target)) {
        FieldValues values;
        // A falsy result means no error; the section name is printed if reading fails.
        ASSERT_FALSE(values.read(reread, layout)) << layout.section;
        values.apply();
    }
    EXPECT_EQ(snapshot(target), snapshot(source));
}

// A file that lacks keys (an older version's, or one edited by hand) used to zero each missing number
// and tick every missing box; the fields now keep what they hold, and the missing keys are named.
TEST(FieldGroupIo, MissingKeysKeepTheFieldsAndAreNamed) {
    FieldSets fields;
    fillDistinct(fields);
    // Forces this box unticked so that ticking a missing box would show up as a change in the
    // snapshot.
    fields.engine.cTurbo.setChecked(false);
    const FieldSnapshot before = snapshot(fields);
    IniFile ini;
    // The Engine section has only two keys and the OnTrack section has none. Reading still
    // succeeds, and the whole number 2 is read as the float 2.0.
    ini.setText("[Engine]\r\nseCylinders=4\r\nveTurboLag=2\r\n[OnTrack]\r\n");
    FieldValues engine;
    ASSERT_FALSE(engine.read(ini, engineSection(fields.engine)));
    FieldValues onTrack;
    ASSERT_FALSE(onTrack.read(ini, onTrackSection(fields.onTrack)));
    engine.apply();
    onTrack.apply();
    FieldSnapshot expected = before;
    expected["seCylinders"] = 4;
    expected["veTurboLag"] = 2.0;
    EXPECT_EQ(snapshot(fields), expected);

    // The engine group has twelve keys (five floats, four integers, two boxes, one choice). Two
    // are present, so ten are missing. They are listed in the group's own order, so
    // veTurboPressure, the key after veTurboLag, comes first.
    EXPECT_EQ(engine.missingKeys().size(), 10u);
    EXPECT_EQ(engine.missingKeys().front(), "veTurboPressure");
    EXPECT_EQ(onTrack.missingKeys().back(), "Skidmarks");
    // With three names the last two are joined by "and" and the count is plural; with one name the
    // wording is singular.
    EXPECT_EQ(describeMissingKeys("/u/e.gw7Deng", {"veInertia", "cTurbo", "cbEngineType"}),
              "\"/u/e.gw7Deng\": 3 values were not in the file and kept their values: veInertia, cTurbo and "
              "cbEngineType.");
    EXPECT_EQ(describeMissingKeys("/u/e.gw7Deng", {"cTurbo"}),
              "\"/u/e.gw7Deng\": 1 value was not in the file and kept its value: cTurbo.");
    EXPECT_EQ(onTrack.missingKeys().size(), kOnTrackKeyOrder.size());
    const std::string many = describeMissingKeys("/u/e", onTrack.missingKeys());
    EXPECT_NE(many.find(": " + std::to_string(kOnTrackKeyOrder.size()) + " values were not in the file"),
              std::string::npos) << many;
    // A long list names only the first twelve keys, ending at cGravity, the twelfth OnTrack key,
    // and sums up the rest as "and N more".
    EXPECT_NE(many.find(", cGravity and " + std::to_string(kOnTrackKeyOrder.size() - 12) + " more."),
              std::string::npos) << many;
}

// The box starts ticked with gravity at 3.0, and the file sets gravity to 1.5 and unticks the box.
// The final 9.81 shows that the box change ran its action after the floats were set. Had the
// floats been set after the box, gravity would read 1.5.
TEST(FieldGroupIo, FloatsLoadBeforeTheGravityBoxRunsItsAction) {
    FieldSets fields;
    fields.onTrack.cGravity.setChecked(true);
    fields.onTrack.veGravity.setValue(3.0);
    IniFile ini;
    ini.setText("[OnTrack]\r\nveGravity=1.5\r\ncGravity=FALSE\r\n");
    ASSERT_FALSE(loadFieldGroup(ini, fields.onTrack.gbMisc, "OnTrack"));
    EXPECT_FALSE(fields.onTrack.cGravity.checked());
    EXPECT_EQ(fields.onTrack.veGravity.value(), 9.81);
}

// One value in an otherwise complete engine section, and what loading it must give.
struct EngineValueCase {
    const char* name;
    // Put first in the section, so it takes precedence over the same key in the base text.
    const char* line;  // replaces or adds this key line
    // Whether the load must succeed; when it fails, no field may change.
    bool loads;
    // Run only when the load succeeds; it is null for the failing cases.
    std::function<void(const EngineFields&)> check;
};

// Shows that section names and keys match regardless of case and that quotes around a value are
// stripped. Integers are checked against their range (0 to 99000 for seRedline) and must be whole.
// A choice of -1 means no item is chosen. Booleans accept yes, Y, true, no, n and false in any
// case, and any whole number, where only 0 is false.
TEST(FieldGroupIo, ValueTable) {
    const std::vector<EngineValueCase> cases = {
        {"decimal float", "veInertia=1.5", true, [](const EngineFields& e) { EXPECT_EQ(e.veInertia.value(), 1.5); }},
        {"whole number float", "veInertia=15", true, [](const EngineFields& e) { EXPECT_EQ(e.veInertia.value(), 15.0); }},
        {"exponent float", "veInertia=1e3", true, [](const EngineFields& e) { EXPECT_EQ(e.veInertia.value(), 1000.0); }},
        {"hex letters float", "veInertia=ABC", false, nullptr},
        {"empty float", "veInertia=", false, nullptr},
        {"28 hex digits", "veInertia=0000000000000080FF3F00000000", false, nullptr},
        {"quoted float", "veInertia=\"00000000000000800240\"", true,
         [](const EngineFields& e) { EXPECT_EQ(e.veInertia.value(), 8.0); }},
        {"mixed-case key", "VEINERTIA=00000000000000800240", true,
         [](const EngineFields& e) { EXPECT_EQ(e.veInertia.value(), 8.0); }},
        {"non-hex non-decimal float", "veInertia=1.5kg", false, nullptr},
        {"bad pair in 20 digits", "veInertia=0000000000000080FX3F", false, nullptr},
        {"infinite float", "veInertia=0000000000000080FF7F", false, nullptr},
        {"empty integer", "seRedline=", false, nullptr},
        {"integer below its range", "seRedline=-1", false, nullptr},
        {"integer at its bounds", "seRedline=99000", true, [](const EngineFields& e) { EXPECT_EQ(e.seRedline.value(), 99000); }},
        {"signed integer", "seRedline=+7000", true, [](const EngineFields& e) { EXPECT_EQ(e.seRedline.value(), 7000); }},
        {"integer beyond its range", "seRedline=123456", false, nullptr},
        {"fractional integer", "seRedline=7000.5", false, nullptr},
        {"text integer", "seRedline=fast", false, nullptr},
        {"overflowing integer", "seRedline=99999999999", false, nullptr},
        {"bad choice", "cbEngineType=V", false, nullptr},
        {"choice beyond items", "cbEngineType=7", false, nullptr},
        {"no choice", "cbEngineType=-1", true, [](const EngineFields& e) { EXPECT_EQ(e.cbEngineType.index(), -1); }},
        {"yes", "cTurbo=yes", true, [](const EngineFields& e) { EXPECT_TRUE(e.cTurbo.checked()); }},
        {"Y", "cTurbo=Y", true, [](const EngineFields& e) { EXPECT_TRUE(e.cTurbo.checked()); }},
        {"true", "cTurbo=true", true, [](const EngineFields& e) { EXPECT_TRUE(e.cTurbo.checked()); }},
        {"no", "cTurbo=no", true, [](const EngineFields& e) { EXPECT_FALSE(e.cTurbo.checked()); }},
        {"n", "cTurbo=n", true, [](const EngineFields& e) { EXPECT_FALSE(e.cTurbo.checked()); }},
        {"False", "cTurbo=False", true, [](const EngineFields& e) { EXPECT_FALSE(e.cTurbo.checked()); }},
        {"zero", "cTurbo=0", true, [](const EngineFields& e) { EXPECT_FALSE(e.cTurbo.checked()); }},
        {"non-zero", "cTurbo=5", true, [](const EngineFields& e) { EXPECT_TRUE(e.cTurbo.checked()); }},
        {"empty boolean", "cTurbo=", false, nullptr},
        {"quoted boolean", "cTurbo=\"FALSE\"", true, [](const EngineFields& e) { EXPECT_FALSE(e.cTurbo.checked()); }},
        {"bad boolean", "cTurbo=maybe", false, nullptr},
    };
    // Its "[engine]" header is cut off before use, so only the upper-case "[ENGINE]" header is
    // parsed, and loading it as "Engine" still succeeds.
    const std::string base =
        "[engine]\r\nveTurboLag=0000000000000080FE3F\r\nveInertia=0000000000000080FF3F\r\nseRedline=6000\r\n"
        "cTurbo=TRUE\r\ncbEngineType=1\r\n";
    for (const EngineValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        FieldSets fields;
        // These starting values differ from the base text (6000, 0.5, TRUE), so any partial load
        // would show up in the snapshot.
        fields.engine.seRedline.setValue(1234);
        fields.engine.veTurboLag.setValue(0.75);
        fields.engine.cTurbo.setChecked(false);
        const FieldSnapshot before = snapshot(fields);
        IniFile ini;
        // Later lines do not override earlier ones, so the case's line goes first.
        ini.setText("[ENGINE]\r\n" + std::string(c.line) + "\r\n" + base.substr(base.find('\n') + 1));
        const std::optional<ValueError> error = loadFieldGroup(ini, fields.engine.gbEngine, "Engine");
        if (c.loads) {
            ASSERT_FALSE(error) << error->key;
            c.check(fields.engine);
            // veTurboLag comes from the base text, so this proves the whole section loaded and not
            // only the case's key.
            EXPECT_EQ(fields.engine.veTurboLag.value(), 0.5);  // the rest of the section loaded too
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->section, "Engine");
            // The error carries the key and the raw value exactly as written, so key=value
            // rebuilds the case's line.
            EXPECT_EQ(std::string(c.line), error->key + "=" + error->value);
            // Every value is checked before any is applied, so one bad value leaves even the valid
            // keys unloaded.
            EXPECT_EQ(snapshot(fields), before);  // nothing at all changed
        }
    }
}

// The messages quote the path, and a value error names the section, key, value and the expected
// kind, including a range for integers.
TEST(FieldGroupIo, ErrorTextsNameTheFile) {
    FieldSets fields;
    IniFile ini;
    ini.setText("[Engine]\r\nseRedline=-1\r\n");
    const std::optional<ValueError> range = loadFieldGroup(ini, fields.engine.gbEngine, "Engine");
    ASSERT_TRUE(range);
    EXPECT_EQ(describeValueError("/u/e.gw7Deng", *range),
              "Cannot load \"/u/e.gw7Deng\": the value \"-1\" of the key \"seRedline\" in the section [Engine] is "
              "not a valid integer value from 0 to 99000. No value was changed.");
    // The fields are, in order, section, key, raw value and the kind the value should have had.
    const ValueError error{"CarType", "veWeight3", "heavy", "floating point value"};
    EXPECT_EQ(describeValueError("/home/u/cars.gw7Dct", error),
              "Cannot load \"/home/u/cars.gw7Dct\": the value \"heavy\" of the key \"veWeight3\" in the section "
              "[CarType] is not a valid floating point value. No value was changed.");
    // The final flag chooses the ending. With false nothing was loaded; with true the other pages
    // were loaded. Several sections are joined with commas and "or", and the page wording becomes
    // plural.
    EXPECT_EQ(describeMissingSections("/home/u/cars.gw7Dct", {"Engine"}, false),
              "\"/home/u/cars.gw7Dct\" has no [Engine] section. No value was changed.");
    EXPECT_EQ(describeMissingSections("/u/a.gw7Dall", {"CarType", "OnTrack", "Engine"}, false),
              "\"/u/a.gw7Dall\" has no [CarType], [OnTrack] or [Engine] section. No value was changed.");
    EXPECT_EQ(describeMissingSections("/u/a.gw7Dall", {"OnTrack"}, true),
              "\"/u/a.gw7Dall\" has no [OnTrack] section. That page kept its values; the others were loaded.");
    EXPECT_EQ(describeMissingSections("/u/a.gw7Dall", {"OnTrack", "DemoWheels"}, true),
              "\"/u/a.gw7Dall\" has no [OnTrack] or [DemoWheels] section. Those pages kept their values; the "
              "others were loaded.");
}

}  // namespace
}  // namespace gw
