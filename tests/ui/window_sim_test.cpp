// The window on the running program's model against gearwick-sim: what the status bar says for no
// game, a running 7D and an unknown release, the car-type page filled on attachment and following
// the release family, and the buttons reaching the game and the value files.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "files/temp_folder.h"
#include "game/locations.h"
#include "platform/fake/recording_prompter.h"
#include "support/sim_process.h"
#include "app/application.h"
#include "ui/qt_scheduler.h"
#include "ui/field_widgets.h"
#include "ui/main_window.h"
#include "ui/status_bar.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// One window attached to one simulator (or, without arguments, to no game at all).
class SimWindow {
public:
    // The simulator starts only when it is given arguments. The model uses the system's real
    // process list, so restrictTo pins the link to the simulator's pid, or to this test's own pid
    // when there is no simulator.
    explicit SimWindow(const std::vector<std::string>& simArguments) {
        application();
        if (!simArguments.empty()) sim = std::make_unique<gw::testing::SimProcess>(simArguments);
        model = std::make_unique<Application>(makeSystemProcessList(), prompter, scheduler,
                                                 QuickSaveFolders{folder.path(), folder.path()});
        // Only our own simulator counts; other games on the machine are not ours to touch. With no
        // simulator, this test process (never lfs.exe) stands for "no game".
        const auto only = sim ? static_cast<ProcessId>(sim->pid()) : static_cast<ProcessId>(getpid());
        model->app().gameLink().restrictTo(only);
        // The window gets an empty settings path.
        window = std::make_unique<MainWindow>(*model, fs::path());
        window->show();
    }

    // Panel 1 holds the game state; panels 2 to 5 hold driver, car, track and place.
    QString panel(int index) const { return window->gameStatusBar()->panel(index)->text(); }
    template <class T>
    T* control(const char* name) const {
        return findControl<T>(*window, name);
    }
    // The click goes through QTest, so the button's signal runs just as it does for a user.
    void click(const char* name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    const GameMemory& memory() const { return model->app().memory(); }
    const MemoryMap& map() const { return model->app().map(); }
    CarTypeFields& carTypes() const { return model->fields().carTypes; }

    TempFolder folder;
    RecordingPrompter prompter;
    std::unique_ptr<gw::testing::SimProcess> sim;
    QtScheduler scheduler;
    std::unique_ptr<Application> model;
    std::unique_ptr<MainWindow> window;
};

// With no game, panels 2 to 5 stay empty and the lamp stays dark.
TEST(WindowOnSimulator, WithoutAGameTheStatusBarSaysSoAndTheLampIsDark) {
    SimWindow w({});
    w.window->supervisorTick();
    EXPECT_EQ(w.panel(1), "LFS is NOT running!");
    for (int i = 2; i <= 5; ++i) EXPECT_TRUE(w.panel(i).isEmpty()) << i;
    EXPECT_FALSE(w.window->gameStatusBar()->lamp()->lit());
}

TEST(WindowOnSimulator, ARunning7DFillsTheStatusBarAndTheCarTypeColumns) {
    SimWindow w({"--release", "7D", "--state", "track"});
    // ready() is checked before the tick so the window does not look for a simulator that has not
    // started yet.
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    EXPECT_TRUE(w.window->gameStatusBar()->lamp()->lit());
    EXPECT_EQ(w.window->gameStatusBar()->lamp()->litColour(), kGameLampColour);
    EXPECT_EQ(w.panel(1), "LFS 7D is running.");
    EXPECT_EQ(w.panel(2), "Driver (GW-01)");
    EXPECT_EQ(w.panel(3), "XRG (XR GT)");
    EXPECT_EQ(w.panel(4), "BL1");
    EXPECT_EQ(w.panel(5), "On track, 12");
    // The status bar's tooltip starts with the simulator's pid.
    EXPECT_TRUE(w.window->gameStatusBar()->toolTip().startsWith("pID: " + QString::fromStdString(w.sim->pidText())));

    // Read on attachment: every column shows the game's own table.
    for (int i = 0; i < 12; ++i) {
        // Each edit is compared with the game's float rounded to 3 decimals and printed with 3
        // digits, the same form the edit shows.
        const float weight = w.memory().readFloat(carTypeField(w.map(), i, w.map().CtWeightOffset));
        auto* edit = w.window->findChild<FloatEdit*>(QStringLiteral("veWeight%1").arg(i));
        EXPECT_EQ(edit->text().toStdString(), formatFixed(roundToDecimals(weight, 3), 3)) << i;
    }
    // Family 0.7: pan07 over the 0.6-only rows, those rows switched off, the override offered.
    EXPECT_TRUE(w.control<QWidget>("pan07")->isVisible());
    // On a 0.7 release the 0.6-only rows are disabled and the drivetrain combo shows no choice
    // (index -1).
    EXPECT_FALSE(w.control<QWidget>("seGearsMax3")->isEnabled());
    EXPECT_EQ(w.control<QComboBox>("cbDrivetrain3")->currentIndex(), -1);
    EXPECT_TRUE(w.control<QWidget>("cDrivetrain")->isVisible());
}

TEST(WindowOnSimulator, TheChosenCodePageReadsTheDriversName) {
    // The simulator keeps "Éva" as a western system does: C9 76 61.
    SimWindow w({"--release", "7D", "--state", "track", "--name", "Éva"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    EXPECT_EQ(w.panel(2), "Éva (GW-01)");

    auto* choice = w.control<QComboBox>("cbCodePage");
    const int cyrillic = choice->findText("Windows-1251 (Cyrillic)");
    choice->setCurrentIndex(cyrillic);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it itself to run the handler.
    Q_EMIT choice->activated(cyrillic);
    w.window->supervisorTick();
    // The same stored byte C9 reads as Й under Windows-1251, so only the decoding changed.
    EXPECT_EQ(w.panel(2), "Йva (GW-01)");
    EXPECT_EQ(w.model->codePage(), CodePage::Cyrillic);
}

TEST(WindowOnSimulator, AnUnknownReleaseIsNamedSo) {
    // A version text that names no release still lights the lamp in the game colour.
    SimWindow w({"--version-text", "0.9Z"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    EXPECT_EQ(w.panel(1), "Unknown LFS version!");
    EXPECT_TRUE(w.window->gameStatusBar()->lamp()->lit());
    EXPECT_EQ(w.window->gameStatusBar()->lamp()->litColour(), kGameLampColour);
}

TEST(WindowOnSimulator, A06ReleaseHidesPan07AndEnablesItsOwnFields) {
    // A 0.6 release on the garage hides pan07, enables its own rows and offers no drivetrain
    // override.
    SimWindow w({"--release", "6R", "--state", "garage"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    EXPECT_EQ(w.panel(1), "LFS 6R is running.");
    EXPECT_EQ(w.panel(5), "In garage");
    EXPECT_FALSE(w.control<QWidget>("pan07")->isVisible());
    EXPECT_TRUE(w.control<QWidget>("seGearsMax3")->isEnabled());
    EXPECT_TRUE(w.control<QWidget>("veTurbo11")->isEnabled());
    EXPECT_FALSE(w.control<QWidget>("cDrivetrain")->isVisible());
}

TEST(WindowOnSimulator, WriteSendsTheTypedValueToTheGame) {
    SimWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    // Selecting all, typing and pressing Return commits the typed value to the field before the
    // write button is clicked.
    auto* edit = w.control<FloatEdit>("vePower2");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "0.321");
    QTest::keyClick(edit, Qt::Key_Return);
    w.click("sbWriteCT");
    EXPECT_FLOAT_EQ(w.memory().readFloat(carTypeField(w.map(), 2, w.map().CtPowerOffset)), 0.321F);
}

TEST(WindowOnSimulator, LoadDefaultFillsTheFamilysFactoryValuesWithoutTouchingTheGame) {
    SimWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    // The game's value is read before Load Default so the test can show that the button leaves
    // memory alone.
    const float before = w.memory().readFloat(carTypeField(w.map(), 6, w.map().CtCCMaxOffset));
    w.carTypes().seCCMax[6].setValue(300);
    w.click("sbLoadDefault");
    // Load Default puts the factory values into the page, both in the changed column and in ones
    // that were never touched.
    EXPECT_EQ(w.control<QSpinBox>("seCCMax6")->value(), 1200);
    EXPECT_EQ(w.control<QSpinBox>("seIdle10")->value(), 4000);
    EXPECT_FLOAT_EQ(w.memory().readFloat(carTypeField(w.map(), 6, w.map().CtCCMaxOffset)), before);
}

TEST(WindowOnSimulator, SaveAndLoadGoThroughTheDialogsWithTheReleasesFileType) {
    SimWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    // The name carries the release's extension, which is also the dialog's default extension.
    const fs::path file = w.folder.path() / "mine.gw7Dct";
    w.carTypes().veTorque[5].setValue(3.5);
    w.prompter.answerSavePath(file);
    w.click("sbSaveCT");
    ASSERT_TRUE(fs::exists(file));
    const auto saves = w.prompter.callsOf(RecordingPrompter::CallKind::SaveFile);
    ASSERT_EQ(saves.size(), 1U);
    EXPECT_EQ(saves[0].request.title, "Choose save name");
    EXPECT_EQ(saves[0].request.filterIndex, 1);
    EXPECT_EQ(saves[0].request.defaultExtension, "gw7Dct");

    w.carTypes().veTorque[5].setValue(1.0);
    // The open dialog answers with the file just saved, so loading brings the saved 3.5 back over
    // the 1.0.
    w.prompter.answerOpenPath(file);
    w.click("sbLoadCT");
    EXPECT_EQ(w.control<FloatEdit>("veTorque5")->text(), "3.500");
    EXPECT_EQ(w.prompter.callsOf(RecordingPrompter::CallKind::OpenFile).at(0).request.title, "Choose saved file");

    // A cancelled dialog changes nothing.
    w.carTypes().veTorque[5].setValue(2.0);
    // The save and open answers were both used above, and this click counts as a cancelled dialog.
    w.click("sbLoadCT");
    EXPECT_DOUBLE_EQ(w.carTypes().veTorque[5].value(), 2.0);
}

TEST(WindowOnSimulator, QuickLoadOfAnEmptySlotWarns) {
    SimWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    // The quick-save folder is a fresh temporary folder, so its slot is empty.
    w.click("sbQuickLoadCT");
    const auto messages = w.prompter.messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].messageKind, MessageKind::Warning);
    EXPECT_EQ(messages[0].text, "Quick save slot is empty.");
}

TEST(WindowOnSimulator, ATweakBoxWritesTheGame) {
    SimWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    auto* ignition = w.control<QCheckBox>("cIgnition");
    // The click lands 6 pixels from the left at half height, on the check box rather than its
    // label.
    QTest::mouseClick(ignition, Qt::LeftButton, {}, QPoint(6, ignition->height() / 2));
    // Checking the box writes 0x01 at the ignition site; unchecking it writes 0x00.
    EXPECT_EQ(w.memory().readByte(absoluteEntry(w.map().IgnitionSite)), 0x01);
    QTest::mouseClick(ignition, Qt::LeftButton, {}, QPoint(6, ignition->height() / 2));
    EXPECT_EQ(w.memory().readByte(absoluteEntry(w.map().IgnitionSite)), 0x00);
}

}  // namespace
}  // namespace gw::test
