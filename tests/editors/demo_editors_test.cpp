/*
 * Checks the demo-car pages of the editor against a game image that GameLayout builds for several
 * releases. The engine page and the wheel page each read the three demo cars' records, write them
 * back, load a default table, and translate byte codes to list entries. Each test builds a
 * FakeSession and lays the game out. It then pokes chosen fields, triggers a page action, and
 * checks the shown values, the bytes in the image and the logged writes. Car indices 0, 1 and 2 of
 * the field sets stand for XFG, XRG and FBM, as the pokes and checks pair them.
 */
#include "editors/demo_engine_editor.h"
#include "editors/demo_wheel_editor.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/game_image.h"
#include "fields/rpm.h"
#include "platform/fake/recording_prompter.h"

namespace gw {
namespace {

using testing::FakeSession;
using testing::GameLayout;

// Holds one session, its layout and both demo editors. Members are built in declaration order. So
// the session comes before the layout that maps into it, and the field sets and prompter come
// before the editors that bind to them. Moving an editor above them would hand it objects not yet
// built.
struct DemoFixture {
    explicit DemoFixture(Release release) : session(release), layout(session) {}
    // Looks the car's record up in the map of the fixture's release, so each test uses that
    // release's addresses.
    const DemoCarEntries& demo(DemoCar car) { return session.map().demo(car); }

    FakeSession session;
    GameLayout layout;
    DemoEngineFields engineFields;
    DemoWheelFields wheelFields;
    RecordingPrompter prompter;
    DemoEngineEditor engine{session, engineFields, prompter};
    DemoWheelEditor wheels{session, wheelFields, prompter};
};

// Runs each TEST_P below once for every release listed at the instantiation further down.
class DemoReleases : public ::testing::TestWithParam<Release> {};

// Every car's record at the addresses derived from the release's shifts, in record order.
TEST_P(DemoReleases, EnginesAtTheReleaseAddresses) {
    DemoFixture f(GetParam());
    MemoryImage& image = f.session.image;
    const DemoCarEntries& xrg = f.demo(DemoCar::XRG);
    // Only a handful of XRG fields get values, and the checks below look just at these.
    image.pokeByte(*xrg.CarTypeAddress, 2);
    image.pokeByte(*xrg.TurboAddress, 13);
    image.pokeFloat(*xrg.EngineCCAddress, 1800.0F);
    image.pokeByte(*xrg.CylindersAddress, 4);
    image.pokeByte(*xrg.EngineTypeAddress, 1);
    image.pokeFloat(*xrg.Power2Address, 0.5625F);
    image.pokeByte(*xrg.DrivetrainAddress, 1);
    image.pokeByte(*xrg.GearboxTypeAddress, 3);
    image.pokeFloat(*xrg.RedlineAddress, 837.76F);
    image.pokeFloat(*xrg.WindResistanceAddress, 0.4F);
    image.pokeFloat(*f.demo(DemoCar::FBM).MassHeightAddress, 0.29F);

    f.engine.tabDemoCarsShow();

    // Index 1 is XRG, the car poked above.
    const DemoEngineCar& car = f.engineFields.car(1);
    // Car type byte 2 shows as the entry "2", turbo byte 13 as "Yes", engine type 1 as "Flat",
    // drivetrain 1 as "Rear" and gearbox 3 as "Sequential".
    EXPECT_EQ(car.cbCarType->selectedText(), "2");
    EXPECT_EQ(car.cbTurbo->selectedText(), "Yes");
    EXPECT_DOUBLE_EQ(car.veEngineCC->value(), 1800.0);
    EXPECT_EQ(car.seCylinders->value(), 4);
    EXPECT_EQ(car.cbEngineType->selectedText(), "Flat");
    EXPECT_DOUBLE_EQ(car.vePower2->value(), 0.562);  // 0.5625 to 3 decimals, half to even
    EXPECT_EQ(car.cbDrivetrain->selectedText(), "Rear");
    EXPECT_EQ(car.cbGearboxType->selectedText(), "Sequential");
    // The redline is stored in rad/s and shown in rpm: 837.76 × 60 / (2π) ≈ 8000.0.
    EXPECT_EQ(car.seRedline->value(), 8000);
    EXPECT_DOUBLE_EQ(car.veWindResistance->value(), 0.4);
    // Index 2 is FBM, whose mass height was poked on its own.
    EXPECT_DOUBLE_EQ(f.engineFields.car(2).veMassHeight->value(), 0.29);

    // The defaults only fill the fields; nothing reaches the game until the write click below.
    f.engine.loadDemoEngineDefaults();
    // Eighteen fields for each of the three cars gives 54 addresses, listed car by car.
    std::vector<GameAddress> expected;
    for (const DemoCar which : {DemoCar::XFG, DemoCar::XRG, DemoCar::FBM}) {
        const DemoCarEntries& e = f.demo(which);
        for (const MapEntry* a :
             {&e.CarTypeAddress, &e.TurboAddress, &e.EngineCCAddress, &e.CylindersAddress, &e.EngineTypeAddress,
              &e.Power1Address, &e.Power2Address, &e.Power3Address, &e.TurboPressureAddress, &e.TurboLagAddress,
              &e.DrivetrainAddress, &e.GearboxTypeAddress, &e.RedlineAddress, &e.FuelTankAddress, &e.EnginePosAddress,
              &e.MassHeightAddress, &e.WeightDistributionAddress, &e.WindResistanceAddress}) {
            expected.push_back(**a);
        }
    }
    f.layout.moveAway(expected);
    // Emptying the log right before the click leaves only the click's writes in it.
    image.clearWrites();
    f.engine.sbDemoWriteClick();
    EXPECT_EQ(f.layout.reached(expected), expected);
    // The default table reaches the game with the byte codes.
    const DemoCarEntries& fbm = f.demo(DemoCar::FBM);
    // FBM's default car type byte is 4 and its turbo byte is 12, the code the page writes for
    // "No". Gearbox 3 is the "Sequential" code seen above, and XFG's drivetrain 2 differs from the
    // "Rear" code 1.
    EXPECT_EQ(image.peekByte(*fbm.CarTypeAddress), 4);
    EXPECT_EQ(image.peekByte(*fbm.TurboAddress), 12);
    EXPECT_EQ(image.peekByte(*fbm.GearboxTypeAddress), 3);
    EXPECT_EQ(image.peekByte(*f.demo(DemoCar::XFG).DrivetrainAddress), 2);
    // The default redline in rpm goes through the rpm to rad/s conversion on the way out, so the
    // float is compared exactly.
    EXPECT_EQ(image.peekFloat(*fbm.RedlineAddress), radPerSecFromRpm(9200));
    EXPECT_EQ(image.peekFloat(*fbm.EnginePosAddress), -0.77F);
}

// XFG has one tyre and rim size: its rear fields show the front values and are never written.
TEST_P(DemoReleases, WheelsAtTheReleaseAddresses) {
    DemoFixture f(GetParam());
    MemoryImage& image = f.session.image;
    const DemoCarEntries& xfg = f.demo(DemoCar::XFG);
    const DemoCarEntries& fbm = f.demo(DemoCar::FBM);
    // Front sizes of XFG, its own rear track, and two FBM rear fields that have addresses of their
    // own.
    image.pokeFloat(*xfg.FrontTyresWidthAddress, 0.185F);
    image.pokeFloat(*xfg.FrontRimsHeightAddress, 0.19F);
    image.pokeFloat(*xfg.RearTrackAddress, 1.36F);
    image.pokeFloat(*fbm.RearRimsWidthAddress, 0.254F);
    image.pokeFloat(*fbm.RearCamberAddress, 0.262F);

    f.wheels.tabDemoWheelsShow();

    const DemoWheelCar& xfgFields = f.wheelFields.car(0);
    // The rear size fields copy the front ones, while the rear track shows its own stored value.
    EXPECT_DOUBLE_EQ(xfgFields.veRearTyresWidth->value(), 0.185);
    EXPECT_DOUBLE_EQ(xfgFields.veRearRimsHeight->value(), 0.19);
    EXPECT_DOUBLE_EQ(xfgFields.veRearTrack->value(), 1.36);
    EXPECT_DOUBLE_EQ(f.wheelFields.car(2).veRearRimsWidth->value(), 0.254);
    EXPECT_DOUBLE_EQ(f.wheelFields.car(2).veRearCamber->value(), 0.262);

    xfgFields.veRearTyresWidth->setValue(0.5);  // disabled on the page; a value file may still fill it
    // XFG contributes nine fields, none for rear tyres, rims, wheel positions or camber. XRG and
    // FBM contribute sixteen each, 41 addresses in all.
    std::vector<GameAddress> expected;
    for (const MapEntry* a : {&xfg.FrontTyresWidthAddress, &xfg.FrontTyresHeightAddress, &xfg.FrontRimsWidthAddress,
                              &xfg.FrontRimsHeightAddress, &xfg.FrontLeftWPosAddress, &xfg.FrontRightWPosAddress,
                              &xfg.FrontTrackAddress, &xfg.RearTrackAddress, &xfg.FrontCamberAddress}) {
        expected.push_back(**a);
    }
    for (const DemoCar which : {DemoCar::XRG, DemoCar::FBM}) {
        const DemoCarEntries& e = f.demo(which);
        for (const MapEntry* a :
             {&e.FrontTyresWidthAddress, &e.FrontTyresHeightAddress, &e.RearTyresWidthAddress,
              &e.RearTyresHeightAddress, &e.FrontRimsWidthAddress, &e.FrontRimsHeightAddress, &e.RearRimsWidthAddress,
              &e.RearRimsHeightAddress, &e.FrontLeftWPosAddress, &e.FrontRightWPosAddress, &e.RearLeftWPosAddress,
              &e.RearRightWPosAddress, &e.FrontTrackAddress, &e.RearTrackAddress, &e.FrontCamberAddress,
              &e.RearCamberAddress}) {
            expected.push_back(**a);
        }
    }
    f.layout.moveAway(expected);
    image.clearWrites();
    f.wheels.sbDemoWheelsWriteClick();
    EXPECT_EQ(f.layout.reached(expected), expected);
    // The front width keeps 0.185, so the 0.5 placed in the disabled rear field went nowhere.
    EXPECT_EQ(image.peekFloat(*xfg.FrontTyresWidthAddress), 0.185F);

    // Editing the front size shows in the rear after the next read.
    xfgFields.veFrontRimsHeight->setValue(0.203);
    // The rear field is checked after a write and a read, the read taking the new 0.203 from the
    // front address.
    f.wheels.writeDemoWheels();
    f.wheels.readDemoWheels();
    EXPECT_DOUBLE_EQ(xfgFields.veRearRimsHeight->value(), 0.203);
}

// Four releases; each TEST_P case above runs once with every one of them.
INSTANTIATE_TEST_SUITE_P(Releases, DemoReleases,
                         ::testing::Values(builtInRelease("6R"), builtInRelease("6V"), builtInRelease("7A"), builtInRelease("7D")));

// A game value that is no finite number shows as the failure value 0, never as "nan" or "inf".
TEST(DemoEditors, ValuesThatAreNoNumbersShowAsTheFailureValue) {
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        // Each bad value gets a fresh fixture, so a value left from the previous pass cannot make
        // a field look right.
        DemoFixture f(builtInRelease("7D"));
        MemoryImage& image = f.session.image;
        const DemoCarEntries& xfg = f.demo(DemoCar::XFG);
        // Covers both pages: a fuel tank and a redline on the engine page, and three wheel fields
        // on the other.
        for (const MapEntry* entry : {&xfg.FuelTankAddress, &xfg.RedlineAddress, &xfg.FrontTyresWidthAddress,
                                      &xfg.FrontTyresHeightAddress, &xfg.FrontCamberAddress})
            image.pokeFloat(**entry, bad);
        f.engine.tabDemoCarsShow();
        f.wheels.tabDemoWheelsShow();
        const DemoEngineCar& engine = f.engineFields.car(0);
        const DemoWheelCar& wheels = f.wheelFields.car(0);
        EXPECT_EQ(engine.veFuelTank->value(), 0.0) << bad;
        // The redline field holds whole rpm, so its failure value is the integer 0.
        EXPECT_EQ(engine.seRedline->value(), 0) << bad;
        EXPECT_EQ(wheels.veFrontTyresWidth->value(), 0.0) << bad;
        EXPECT_EQ(wheels.veFrontTyresHeight->value(), 0.0) << bad;
        EXPECT_EQ(wheels.veFrontCamber->value(), 0.0) << bad;
    }
}

TEST(DemoEngineEditor, ByteCodesAndTheirGaps) {
    // Release 7B here, which is outside the parameterised list.
    DemoFixture f(builtInRelease("7B"));
    MemoryImage& image = f.session.image;
    const DemoCarEntries& xfg = f.demo(DemoCar::XFG);
    // Car type 3, drivetrain 4, engine type 7 and gearbox 0 have no list entry. Turbo 0, however,
    // is read as "No" rather than left unselected.
    image.pokeByte(*xfg.CarTypeAddress, 3);
    image.pokeByte(*xfg.TurboAddress, 0);
    image.pokeByte(*xfg.DrivetrainAddress, 4);
    image.pokeByte(*xfg.EngineTypeAddress, 7);
    image.pokeByte(*xfg.GearboxTypeAddress, 0);

    f.engine.readDemoEngines();
    const DemoEngineCar& car = f.engineFields.car(0);
    EXPECT_EQ(car.cbCarType->index(), -1);
    EXPECT_EQ(car.cbTurbo->selectedText(), "No");
    EXPECT_EQ(car.cbDrivetrain->index(), -1);
    EXPECT_EQ(car.cbEngineType->index(), -1);
    EXPECT_EQ(car.cbGearboxType->index(), -1);

    // Only the writes of writeDemoEngines stay in the log that wrote() searches.
    image.clearWrites();
    f.engine.writeDemoEngines();
    // Lists without a selection leave the game's bytes as they are; "No" is written as 12.
    EXPECT_EQ(image.peekByte(*xfg.CarTypeAddress), 3);
    EXPECT_EQ(image.peekByte(*xfg.DrivetrainAddress), 4);
    EXPECT_EQ(image.peekByte(*xfg.EngineTypeAddress), 7);
    EXPECT_EQ(image.peekByte(*xfg.GearboxTypeAddress), 0);
    EXPECT_EQ(image.peekByte(*xfg.TurboAddress), 12);
    // Besides the bytes staying put, no write may even be issued to these four addresses.
    for (const MapEntry* untouched :
         {&xfg.CarTypeAddress, &xfg.DrivetrainAddress, &xfg.EngineTypeAddress, &xfg.GearboxTypeAddress}) {
        EXPECT_FALSE(f.layout.wrote(**untouched));
    }
}

TEST(DemoEditors, WriteNeedsTheGameAndDefaultsNeverTouchIt) {
    DemoFixture f(builtInRelease("6T"));
    // The game is reported as not running for every click below.
    f.session.setRunning(false);
    f.engine.sbDemoWriteClick();
    f.wheels.sbDemoWheelsWriteClick();
    // This value is set before the failing reads, and the defaults must later replace it.
    f.engineFields.car(0).veEngineCC->setValue(5.0);
    f.engine.sbDemoReadClick();
    f.wheels.sbDemoWheelsReadClick();
    f.engine.sbDemoDefaultClick();
    f.wheels.sbDemoWheelsDefaultClick();

    // Four write and read clicks with the game down yield just two messages, both with the same
    // text.
    const auto messages = f.prompter.messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[0].text, "LFS is not running.");
    EXPECT_EQ(messages[1].text, "LFS is not running.");
    EXPECT_TRUE(f.session.image.writes().empty());
    // The defaults still fill the fields without the game: 1298.392 replaces the 5.0 set above,
    // and the wheel page gets its own default.
    EXPECT_DOUBLE_EQ(f.engineFields.car(0).veEngineCC->value(), 1298.392);
    EXPECT_DOUBLE_EQ(f.wheelFields.car(1).veRearLeftWPos->value(), -1.326);
}

TEST(DemoEditors, UnmappedRecordsReadAsZeros) {
    // Built by hand without GameLayout, so no demo record is mapped.
    FakeSession session(builtInRelease("7D"));  // nothing laid out
    DemoEngineFields engineFields;
    DemoWheelFields wheelFields;
    RecordingPrompter prompter;
    DemoEngineEditor engine(session, engineFields, prompter);
    DemoWheelEditor wheels(session, wheelFields, prompter);
    // Non-zero values are set first, so the checks prove that the read overwrote them.
    engineFields.car(2).seRedline->setValue(9000);
    engineFields.car(2).cbTurbo->setIndex(1);
    wheelFields.car(2).veFrontTrack->setValue(1.0);

    engine.readDemoEngines();
    wheels.readDemoWheels();

    // A zero turbo byte reads as "No" and a zero engine type as "Inline", while a zero car type
    // matches no list entry.
    EXPECT_EQ(engineFields.car(2).seRedline->value(), 0);
    EXPECT_EQ(engineFields.car(2).cbTurbo->selectedText(), "No");
    EXPECT_EQ(engineFields.car(2).cbEngineType->selectedText(), "Inline");
    EXPECT_EQ(engineFields.car(2).cbCarType->index(), -1);
    EXPECT_DOUBLE_EQ(wheelFields.car(2).veFrontTrack->value(), 0.0);
}

}  // namespace
}  // namespace gw
