// The engine, on-track and demo-wheel pages on the running program's model against gearwick-sim:
// Read and Write through the buttons, the messages when the player is in the wrong place, a dyno
// run drawn on the chart and its export, and the size converters following each key.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/locations.h"
#include "platform/fake/recording_prompter.h"
#include "support/sim_process.h"
#include "app/application.h"
#include "ui/qt_scheduler.h"
#include "ui/chart_view.h"
#include "ui/field_widgets.h"
#include "ui/main_window.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

class PageWindow {
public:
    explicit PageWindow(const std::vector<std::string>& simArguments) {
        application();
        char pattern[] = "/tmp/gw_pages_XXXXXX";
        folder = mkdtemp(pattern);
        if (!simArguments.empty()) sim = std::make_unique<gw::testing::SimProcess>(simArguments);
        model = std::make_unique<Application>(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{folder, folder},
                                                 std::make_unique<NoGameWindows>());
        const auto only = sim ? static_cast<ProcessId>(sim->pid()) : static_cast<ProcessId>(getpid());
        model->app().gameLink().restrictTo(only);
        window = std::make_unique<MainWindow>(*model, fs::path());
        window->show();
    }
    ~PageWindow() {
        window.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    template <class T>
    T* control(const char* name) const {
        return findControl<T>(*window, name);
    }
    void click(const char* name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    void type(const char* name, const char* text) const {
        auto* edit = control<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void showPage(int index) const { window->pages()->setCurrentIndex(index); }
    const GameMemory& memory() const { return model->app().memory(); }
    const MemoryMap& map() const { return model->app().map(); }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& call : prompter.messages()) {
            if (call.messageKind == MessageKind::Error) out.push_back(call.text);
        }
        return out;
    }

    fs::path folder;
    RecordingPrompter prompter;
    std::unique_ptr<gw::testing::SimProcess> sim;
    QtScheduler scheduler;
    std::unique_ptr<Application> model;
    std::unique_ptr<MainWindow> window;
};

TEST(EnginePageOnSimulator, ReadShowsTheCarOnTrackAndWriteStoresTheTypedValue) {
    PageWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(1);
    const GameLocation displacement = playerCarField(w.map(), w.model->app().place(), w.map().DisplacementOffset);
    const float inGame = w.memory().readFloat(displacement);
    EXPECT_DOUBLE_EQ(w.model->fields().engine.veDisplacement.value(), roundToDecimals(inGame, 3));
    EXPECT_EQ(w.control<FloatEdit>("veDisplacement")->text().toStdString(), w.model->fields().engine.veDisplacement.text());

    w.type("veDisplacement", "2.345");
    w.click("sbWriteEngine");
    EXPECT_FLOAT_EQ(w.memory().readFloat(displacement), 2.345F);
    EXPECT_TRUE(w.errors().empty());
}

TEST(EnginePageOnSimulator, InTheGarageTheGarageCarIsWritten) {
    PageWindow w({"--release", "7D", "--state", "garage"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(1);
    w.type("veDisplacement", "1.5");
    w.click("sbWriteEngine");
    EXPECT_FLOAT_EQ(w.memory().readFloat(garageCarField(w.map(), w.map().DisplacementOffset)), 1.5F);
}

TEST(EnginePageOnSimulator, ThePowerOverwriteBoxPatchesTheGameAndMirrorsIt) {
    PageWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(1);
    auto* box = w.control<QCheckBox>("cOverwritePower");
    ASSERT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(w.model->engine().powerOverwriteApplied());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(w.model->engine().powerOverwriteApplied());
    EXPECT_FALSE(box->isChecked());
}

TEST(EnginePageOnSimulator, WithoutAGameWriteSaysSo) {
    PageWindow w({});
    w.window->supervisorTick();
    w.showPage(1);
    w.click("sbWriteEngine");
    EXPECT_EQ(w.errors(), std::vector<std::string>{"LFS is not running."});
}

TEST(OnTrackPageOnSimulator, ReadAndWriteGoThroughTheWheelRecords) {
    PageWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(2);
    const GameLocation toeIn = wheelField(w.map(), w.model->app().place(), 3, wheel::ToeInOffset);
    EXPECT_EQ(w.control<FloatEdit>("veOTToeIn3")->text().toStdString(),
              formatFixed(roundToDecimals(w.memory().readFloat(toeIn), 3), 3));
    w.type("veOTToeIn3", "0.125");
    w.click("sbWriteOT");
    EXPECT_FLOAT_EQ(w.memory().readFloat(toeIn), 0.125F);
    EXPECT_TRUE(w.errors().empty());
}

TEST(OnTrackPageOnSimulator, WriteInTheGarageAsksToBeOnTrackAndWritesNothing) {
    PageWindow w({"--release", "7D", "--state", "garage"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(2);
    w.type("veOTToeIn1", "0.5");
    w.click("sbWriteOT");
    EXPECT_EQ(w.errors(), std::vector<std::string>{"You must be on track."});
}

TEST(OnTrackPage, ColourToolsPaintThePanels) {
    PageWindow w({});
    w.click("sbColorDefault");
    auto* topLeft = w.control<ColourPanel>("pcFrontOuter1");
    auto* rearCorner = w.control<ColourPanel>("pcRearOuter4");
    EXPECT_EQ(topLeft->shownColour(), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(rearCorner->shownColour(), QColor(0x10, 0x10, 0x10));
    w.click("sbColorAll");
    EXPECT_EQ(rearCorner->shownColour(), QColor(0x20, 0x20, 0x20));
}

TEST(DemoWheelsPage, ConvertersFollowEveryKey) {
    PageWindow w({});
    w.showPage(4);
    struct Case {
        const char* typedInto;
        const char* typed;
        const char* partner;
        const char* shown;
    };
    const Case cases[] = {
        {"veRimHeightInch", "15", "veRimHeightLFS", "0.3810"},
        {"veRimWidthJ", "7", "veRimWidthLFS", "0.0889"},
        {"veTyreWidthLFS", "0.185", "veTyreWidthMM", "185"},
        {"veTyreHeightMM", "55", "veTyreHeightLFS", "0.5500"},
    };
    for (const Case& c : cases) {
        auto* edit = w.control<QLineEdit>(c.typedInto);
        edit->setFocus();
        edit->selectAll();
        // Key by key, without Enter: the partner follows while the user types.
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(w.control<QLineEdit>(c.partner)->text(), QString::fromLatin1(c.shown)) << c.typedInto;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed)) << c.typedInto;
    }
}

TEST(DemoWheelsPage, TheRearSizesOfTheXfgCannotBeEdited) {
    PageWindow w({});
    for (const char* name : {"veDemoXFGRearTyresWidth", "veDemoXFGRearRimsHeight"}) {
        auto* edit = w.control<QLineEdit>(name);
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_FALSE(edit->isEnabled()) << name;
    }
    EXPECT_TRUE(w.control<QLineEdit>("veDemoXFGRearTrack")->isEnabled());
    EXPECT_NE(w.control<QWidget>("imgTyres"), nullptr);
}

TEST(EnginePageOnSimulator, ADynoRunDrawsPointsAndPeaksStopsByItselfAndExports) {
    PageWindow w({"--release", "7D", "--state", "track", "--drive", "dyno"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(1);
    QTest::mouseClick(w.control<QCheckBox>("cGraphReading"), Qt::LeftButton);
    ASSERT_TRUE(w.model->graph().timer().running());

    auto* view = w.control<ChartView>("Chart");
    ASSERT_NE(view, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (w.model->graph().timer().running() && std::chrono::steady_clock::now() < deadline) {
        QTest::qWait(50);
    }
    EXPECT_FALSE(w.model->graph().timer().running()) << "charting never stopped";
    EXPECT_GT(w.model->chart().series1().size(), 10u);
    // The finished run is kept and listed under the chart.
    ASSERT_EQ(w.model->runs().runs().size(), 1u);
    EXPECT_EQ(w.control<QTableWidget>("tblRuns")->rowCount(), 1);
    view->flush();
    EXPECT_GT(view->frames(), 0u);
    EXPECT_TRUE(w.control<QLabel>("lMaxTq")->text().startsWith("Max Tq: "));
    EXPECT_TRUE(w.control<QLabel>("lMaxHP")->text().startsWith("Max HP: "));
    EXPECT_FALSE(w.control<QCheckBox>("cGraphReading")->isChecked());
    // The documentation's picture of a finished run, when asked for.
    if (const char* picture = std::getenv("GW_DYNO_SCREENSHOT")) w.window->grab().save(QString::fromLocal8Bit(picture));

    // "Save image" in each of its three forms.
    const fs::path bmp = w.folder / "run.bmp";
    const fs::path png = w.folder / "run.png";
    const fs::path csv = w.folder / "run.csv";
    w.prompter.answerSave(FileDialogChoice{bmp, 1});
    w.prompter.answerSave(FileDialogChoice{png, 2});
    w.prompter.answerSave(FileDialogChoice{csv, 3});
    for (int i = 0; i < 3; ++i) w.click("sb1");
    const auto saves = w.prompter.callsOf(RecordingPrompter::CallKind::SaveFile);
    ASSERT_EQ(saves.size(), 3U);
    EXPECT_EQ(saves[0].request.defaultExtension, "bmp");
    EXPECT_TRUE(saves[0].request.filter.starts_with("Bitmaps (*.bmp)|*.bmp"));
    const QImage bmpImage(QString::fromStdString(bmp.string()), "BMP");
    EXPECT_EQ(bmpImage.size(), w.control<QWidget>("ChartPanel")->size());
    EXPECT_FALSE(QImage(QString::fromStdString(png.string()), "PNG").isNull());
    std::ifstream csvFile(csv);
    std::string header;
    std::getline(csvFile, header);
    EXPECT_EQ(header, "rpm,torque_nm,power_kw");
    EXPECT_TRUE(w.errors().empty());
}

}  // namespace
}  // namespace gw::test
