// The engine, on-track and demo-wheel pages on the running program's model against gearwick-sim:
// Read and Write through the buttons, the messages when the player is in the wrong place, a dyno
// run drawn on the chart and its export, and the size converters following each key.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <QImageReader>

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

// Gives each test a real Application and MainWindow on a temporary quick-save folder, optionally
// backed by a gearwick-sim process started with the given arguments; the members are declared so
// that the prompter, simulator and scheduler are built before the model and window and destroyed
// after them.
class PageWindow {
public:
    // The QApplication must exist before any widget, so application() comes first; mkdtemp fills
    // in the XXXXXX of the local pattern and the resulting path is copied into folder, which
    // serves as both quick-save folders.
    explicit PageWindow(const std::vector<std::string>& simArguments) {
        application();
        char pattern[] = "/tmp/gw_pages_XXXXXX";
        folder = mkdtemp(pattern);
        // An empty argument list starts no simulator, so sim stays null and tests built with {}
        // must not touch w.sim.
        if (!simArguments.empty()) sim = std::make_unique<gw::testing::SimProcess>(simArguments);
        model = std::make_unique<Application>(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{folder, folder},
                                                 std::make_unique<NoGameWindows>());
        // The game link is restricted to one process id: the simulator's, or without one the
        // test's own process, which the no-game tests expect to be reported as "LFS is not
        // running.".
        const auto only = sim ? static_cast<ProcessId>(sim->pid()) : static_cast<ProcessId>(getpid());
        model->app().gameLink().restrictTo(only);
        window = std::make_unique<MainWindow>(*model, fs::path());
        window->show();
    }
    // The window goes before the folder is removed, and the error_code overload of remove_all
    // keeps a failed removal from throwing out of the destructor.
    ~PageWindow() {
        window.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Looks the widget up by object name under the main window; yields nullptr when no child of
    // that name and type exists.
    template <class T>
    T* control(const char* name) const {
        return findControl<T>(*window, name);
    }
    void click(const char* name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    // Selecting all first makes the typed text replace what the edit showed, and Return commits it
    // as a finished entry, unlike the converter test below, which types without Enter.
    void type(const char* name, const char* text) const {
        auto* edit = control<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Tests use index 1 for the engine page, 2 for on-track and 4 for the demo wheels.
    void showPage(int index) const { window->pages()->setCurrentIndex(index); }
    const GameMemory& memory() const { return model->app().memory(); }
    const MemoryMap& map() const { return model->app().map(); }
    // Keeps only Error-kind messages from the recording prompter, in the order they were shown, so
    // tests can compare the whole list exactly.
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

// The supervisor tick attaches to the simulator before the page is shown, so the engine fields
// already hold what was read from the player's car on track.
TEST(EnginePageOnSimulator, ReadShowsTheCarOnTrackAndWriteStoresTheTypedValue) {
    PageWindow w({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(1);
    // The displacement is located through the current place, so on track it resolves to the player
    // car's record.
    const GameLocation displacement = playerCarField(w.map(), w.model->app().place(), w.map().DisplacementOffset);
    const float inGame = w.memory().readFloat(displacement);
    // The field keeps the in-game float rounded to 3 decimals, and the edit shows the field's own
    // text.
    EXPECT_DOUBLE_EQ(w.model->fields().engine.veDisplacement.value(), roundToDecimals(inGame, 3));
    EXPECT_EQ(w.control<FloatEdit>("veDisplacement")->text().toStdString(), w.model->fields().engine.veDisplacement.text());

    w.type("veDisplacement", "2.345");
    w.click("sbWriteEngine");
    // Reading the float back from the simulator's memory proves the typed text went through the
    // write button into the game.
    EXPECT_FLOAT_EQ(w.memory().readFloat(displacement), 2.345F);
    EXPECT_TRUE(w.errors().empty());
}

// Same write as on track, but in the garage state the value must land in the garage car's record,
// not the player car's.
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
    // One click applies the power overwrite in the game, a second removes it, and the box ends
    // unchecked, mirroring the applied state.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(w.model->engine().powerOverwriteApplied());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(w.model->engine().powerOverwriteApplied());
    EXPECT_FALSE(box->isChecked());
}

TEST(EnginePageOnSimulator, WithoutAGameWriteSaysSo) {
    // No simulator is started, so the write has no game and must give exactly one error.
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
    // Wheel 3's toe-in as the game holds it; the edit must show it rounded and formatted to 3
    // decimals.
    const GameLocation toeIn = wheelField(w.map(), w.model->app().place(), 3, wheel::ToeInOffset);
    EXPECT_EQ(w.control<FloatEdit>("veOTToeIn3")->text().toStdString(),
              formatFixed(roundToDecimals(w.memory().readFloat(toeIn), 3), 3));
    w.type("veOTToeIn3", "0.125");
    w.click("sbWriteOT");
    EXPECT_FLOAT_EQ(w.memory().readFloat(toeIn), 0.125F);
    EXPECT_TRUE(w.errors().empty());
    // A successful read on track keeps the "not read" label hidden.
    EXPECT_TRUE(w.control<QLabel>("lOnTrackNotRead")->isHidden());
}

// In the garage the on-track values are not read, the label says so, and a write is refused with
// exactly one error.
TEST(OnTrackPageOnSimulator, WriteInTheGarageAsksToBeOnTrackAndWritesNothing) {
    PageWindow w({"--release", "7D", "--state", "garage"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(2);
    auto* notRead = w.control<QLabel>("lOnTrackNotRead");
    EXPECT_FALSE(notRead->isHidden());
    EXPECT_EQ(notRead->text(), QStringLiteral("Not on track: the values were not read."));
    w.type("veOTToeIn1", "0.5");
    w.click("sbWriteOT");
    EXPECT_EQ(w.errors(), std::vector<std::string>{"You must be on track."});
}

// Needs no game: the colour buttons only repaint the panels, with the default putting a different
// grey on the rear outer corner than on the front, and "all" copying the front colour onto every
// panel.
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
    // Each row names the edit typed into, the text typed, the partner edit and the text the
    // partner must then show; the rows go both ways, from a unit into the LFS value and from the
    // LFS value into millimetres.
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
        // The edit being typed into must keep exactly the typed text, so updating the partner must
        // not rewrite its source.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed)) << c.typedInto;
    }
}

TEST(DemoWheelsPage, TheRearSizesOfTheXfgCannotBeEdited) {
    PageWindow w({});
    // The XFG's rear tyre width and rim height are disabled, while its rear track stays editable,
    // and the tyre picture is present.
    for (const char* name : {"veDemoXFGRearTyresWidth", "veDemoXFGRearRimsHeight"}) {
        auto* edit = w.control<QLineEdit>(name);
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_FALSE(edit->isEnabled()) << name;
    }
    EXPECT_TRUE(w.control<QLineEdit>("veDemoXFGRearTrack")->isEnabled());
    EXPECT_NE(w.control<QWidget>("imgTyres"), nullptr);
}

TEST(EnginePageOnSimulator, ADynoRunDrawsPointsAndPeaksStopsByItselfAndExports) {
    // The simulator's dyno drive makes the player's car run through the revs on track, so charting
    // has data and can end on its own.
    PageWindow w({"--release", "7D", "--state", "track", "--drive", "dyno"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(1);
    QTest::mouseClick(w.control<QCheckBox>("cGraphReading"), Qt::LeftButton);
    ASSERT_TRUE(w.model->graph().timer().running());

    auto* view = w.control<ChartView>("Chart");
    ASSERT_NE(view, nullptr);
    // QTest::qWait processes events, so the chart timer and the model keep running while the test
    // polls every 50 ms for up to 40 seconds for charting to stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (w.model->graph().timer().running() && std::chrono::steady_clock::now() < deadline) {
        QTest::qWait(50);
    }
    EXPECT_FALSE(w.model->graph().timer().running()) << "charting never stopped";
    EXPECT_GT(w.model->chart().series1().size(), 10u);
    // The finished run is kept and listed under the chart.
    ASSERT_EQ(w.model->runs().runs().size(), 1u);
    EXPECT_EQ(w.control<QTableWidget>("tblRuns")->rowCount(), 1);
    // Flushing forces pending drawing, so at least one frame must have been drawn for the finished
    // run.
    view->flush();
    EXPECT_GT(view->frames(), 0u);
    EXPECT_TRUE(w.control<QLabel>("lMaxTq")->text().startsWith("Max Tq: "));
    EXPECT_TRUE(w.control<QLabel>("lMaxHP")->text().startsWith("Max HP: "));
    EXPECT_FALSE(w.control<QCheckBox>("cGraphReading")->isChecked());
    // The documentation's picture of a finished run, when asked for.
    if (const char* picture = std::getenv("GW_DYNO_SCREENSHOT")) w.window->grab().save(QString::fromLocal8Bit(picture));

    // "Save image": the name's extension decides the format whatever filter was chosen; a name without one
    // takes the filter's; one Gearwick does not write is refused with a message.
    const fs::path bmp = w.folder / "run.bmp";
    const fs::path png = w.folder / "run.png";
    const fs::path jpg = w.folder / "run.JPG";
    const fs::path plain = w.folder / "run";
    const fs::path csv = w.folder / "run.csv";
    // The five answers are taken in order by the five clicks below: run.bmp with filter 1 (PNG)
    // still becomes BMP, run.JPG with filter 1 becomes JPEG despite its capitals, the plain name
    // with filter 3 takes that filter's BMP, and run.csv writes the run's data instead of a
    // picture.
    w.prompter.answerSave(FileDialogChoice{bmp, 1});
    w.prompter.answerSave(FileDialogChoice{png, 3});
    w.prompter.answerSave(FileDialogChoice{jpg, 1});
    w.prompter.answerSave(FileDialogChoice{plain, 3});
    w.prompter.answerSave(FileDialogChoice{csv, 1});
    for (int i = 0; i < 5; ++i) w.click("sb1");
    const auto saves = w.prompter.callsOf(RecordingPrompter::CallKind::SaveFile);
    ASSERT_EQ(saves.size(), 5U);
    EXPECT_EQ(saves[0].request.defaultExtension, "png");
    EXPECT_TRUE(saves[0].request.filter.starts_with("PNG images (*.png)|*.png")) << "PNG is the first choice";
    // Deciding from content makes the reader go by the bytes written, not by the file name.
    const auto formatOf = [](const fs::path& file) {
        QImageReader reader(QString::fromStdString(file.string()));
        reader.setDecideFormatFromContent(true);
        return reader.format().toStdString();
    };
    EXPECT_EQ(formatOf(bmp), "bmp");
    EXPECT_EQ(formatOf(png), "png");
    EXPECT_EQ(formatOf(jpg), "jpeg");
    EXPECT_EQ(formatOf(plain), "bmp") << "the third filter's format";
    // The saved picture is as wide as the chart panel and at least as tall.
    const QImage bmpImage(QString::fromStdString(bmp.string()), "BMP");
    EXPECT_EQ(bmpImage.width(), w.control<QWidget>("ChartPanel")->width());
    EXPECT_GE(bmpImage.height(), w.control<QWidget>("ChartPanel")->height());
    // A sixth answer with an extension the program does not write must give one error and create
    // no file.
    w.prompter.answerSave(FileDialogChoice{w.folder / "run.gif", 1});
    w.click("sb1");
    ASSERT_EQ(w.errors().size(), 1U);
    EXPECT_NE(w.errors()[0].find("as .png, .jpg or .bmp pictures"), std::string::npos) << w.errors()[0];
    EXPECT_FALSE(fs::exists(w.folder / "run.gif"));
    // The CSV choice exports the run's points with this header line.
    std::ifstream csvFile(csv);
    std::string header;
    std::getline(csvFile, header);
    EXPECT_EQ(header, "rpm,torque_nm,power_kw");
}


// Pixels of the plot (below the legend) in exactly this colour: the current run's curves are drawn opaque,
// runs behind faint.
int pixelsOf(const ChartView& view, const QImage& picture, const QColor& colour) {
    int count = 0;
    // The plot's top edge is the pixel of the lowest x and highest y, and one row below it
    // excludes the legend drawn above, so only curves are counted.
    const int top = static_cast<int>(view.pixelOf(view.bottomScale().low, view.leftScale().high).y()) + 1;
    // RGB32 gives every scanline as a QRgb array, which the loop below reads directly.
    const QImage rgb = picture.copy(0, top, picture.width(), picture.height() - top).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // Alpha is masked off on both sides, so only exact RGB matches count; faint curves blended
        // with the background do not match.
        for (int x = 0; x < rgb.width(); ++x) count += (line[x] & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF) ? 1 : 0;
    }
    return count;
}

// Each picture is taken straight after the change, so the chart must redraw at once rather than on
// a later frame timer or tab switch.
TEST(EnginePageOnSimulator, TheChartRedrawsAtOnceAfterAResetAPresetAndAUnitSwitch) {
    PageWindow w({"--release", "7D", "--state", "track", "--drive", "dyno"});
    ASSERT_TRUE(w.sim->ready());
    w.window->supervisorTick();
    w.showPage(1);
    QTest::mouseClick(w.control<QCheckBox>("cGraphReading"), Qt::LeftButton);
    auto* view = w.control<ChartView>("Chart");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (w.model->graph().timer().running() && std::chrono::steady_clock::now() < deadline) QTest::qWait(50);
    ASSERT_EQ(w.model->runs().runs().size(), 1u);
    const char* pictures = std::getenv("GW_CHART_SCREENSHOTS");
    // What the screen shows right after the click, with no frame timer or tab switch in between.
    const auto shown = [&](const char* name) {
        const QImage picture = w.window->grab().toImage();
        if (pictures != nullptr) picture.save(QString::fromLocal8Bit(pictures) + "/" + name);
        return view->grab().toImage();
    };
    // The torque curve is drawn in the chart's blue.
    const QColor torque(chart_colour::Blue.red, chart_colour::Blue.green, chart_colour::Blue.blue);
    const QImage recorded = shown("gearwick-chart-run.png");
    EXPECT_GT(pixelsOf(*view, recorded, torque), 100) << "the run in full colour";
    EXPECT_EQ(view->legend(), (QStringList{"Torque", "Power"}));
    // The peak labels stand where no curve is.
    const QRect labels = w.control<QLabel>("lMaxTq")->geometry().united(w.control<QLabel>("lMaxHP")->geometry());
    // Every point of both series is mapped to its pixel and must fall outside the rectangle that
    // holds both peak labels.
    for (ChartSeriesId id : {ChartSeriesId::Series1, ChartSeriesId::Series2}) {
        for (const ChartPoint& point : w.model->chart().series(id).points()) {
            EXPECT_FALSE(labels.contains(view->pixelOf(point.x, point.y).toPoint())) << "a label covers a curve";
        }
    }

    // After reset the kept run is drawn faint, so no pixel matches the opaque blue and the legend
    // gains the entry for earlier runs.
    w.click("sbReset");
    const QImage reset = shown("gearwick-chart-after-reset.png");
    EXPECT_EQ(pixelsOf(*view, reset, torque), 0) << "the reset run is drawn faint, behind";
    EXPECT_EQ(view->legend(), (QStringList{"Torque", "Power", "Faint: earlier runs (power dashed)"}));

    // Switching to the RPM preset gives time against revs, and since no run of that kind is kept,
    // no legend is shown.
    w.model->fields().graph.rgGraphType.userSelect(static_cast<int>(GraphPreset::Rpm));
    ASSERT_EQ(w.model->fields().graph.rgGraphType.index(), static_cast<int>(GraphPreset::Rpm));
    shown("gearwick-chart-after-preset-switch.png");
    EXPECT_EQ(view->bottomTitle(), "Time (s)");
    EXPECT_EQ(view->leftTitle(), "RPM");
    EXPECT_TRUE(view->legend().isEmpty()) << "no dyno curves and no RPM runs behind";

    w.model->fields().graph.rgGraphType.userSelect(static_cast<int>(GraphPreset::Dyno));
    // Unticking SI switches the dyno chart to lbft and BHP.
    w.model->fields().graph.cSi.toggle();
    ASSERT_FALSE(w.model->fields().graph.cSi.checked());
    shown("gearwick-chart-after-unit-switch.png");
    EXPECT_EQ(view->leftTitle(), "Torque (lbft), Power (BHP)");
    // The kept run is drawn in the new units: its torque peak stands higher on the scale of lbft.
    EXPECT_GE(view->leftScale().high, maxTorque(w.model->runs().runs().front())->value * 0.7375);
    auto* table = w.control<QTableWidget>("tblRuns");
    // Column 4 of the runs table follows the unit switch in both its header and its cells.
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "Max HP");
    EXPECT_TRUE(table->item(0, 4)->text().contains("bhp"));
}

}  // namespace
}  // namespace gw::test
