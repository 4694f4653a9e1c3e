// The settings file: what the window keeps between runs and how it writes it.
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/temp_folder.h"
#include "ui/main_window.h"
#include "ui/ui_test_support.h"
#include "ui/window_settings.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder from mkdtemp, and the destructor removes it. The app member makes
// sure a Qt application exists before any window.
class WindowSettingsTest : public ::testing::Test {
protected:
    WindowSettingsTest() {
        // The pattern is a writable array because mkdtemp replaces the XXXXXX in place.
        char pattern[] = "/tmp/gw_settings_XXXXXX";
        folder = mkdtemp(pattern);
        file = folder / "gearwick.ini";
    }
    ~WindowSettingsTest() override { fs::remove_all(folder); }
    QApplication& app = application();
    fs::path folder;
    fs::path file;
};

TEST_F(WindowSettingsTest, GraphAndVtecValuesAndTheDialogFolderComeBackInTheNextRun) {
    {
        FakeWindowModel model;
        MainWindow window(model, file);
        window.show();
        window.move(123, 87);
        model.fields().tweaks.seVTEC.setValue(7300);
        model.fields().graph.cSi.setChecked(false);
        model.fields().graph.veGraphStartSpeed.setValue(62.5);
        model.fields().graph.cGraphStopFinished.setChecked(true);
        model.folder = folder / "values";
        // Closing the window is what writes the settings file that the checks below read.
        window.close();
    }
    const std::string text = readText(file);
    EXPECT_NE(text.find("[AMain]"), std::string::npos);
    EXPECT_NE(text.find("seVTEC.Value=7300"), std::string::npos);
    EXPECT_NE(text.find("cSi.Checked=FALSE"), std::string::npos);
    EXPECT_NE(text.find("cGraphStopFinished.Checked=TRUE"), std::string::npos);

    FakeWindowModel model;
    int siClicks = 0;
    // The click action is set before the window is built, so restoring cSi from the file can be
    // seen to run it once.
    model.fields().graph.cSi.setClickAction([&siClicks](CheckField&) { ++siClicks; });
    MainWindow window(model, file);
    // The dialog folder is already restored when the constructor returns, before show().
    EXPECT_EQ(model.folder, folder / "values") << "read at start, before any dialog can open";
    window.show();
    EXPECT_EQ(model.fields().tweaks.seVTEC.value(), 7300);
    EXPECT_FALSE(model.fields().graph.cSi.checked());
    EXPECT_EQ(siClicks, 1) << "a restored box behaves like a click";
    EXPECT_DOUBLE_EQ(model.fields().graph.veGraphStartSpeed.value(), 62.5);
    EXPECT_TRUE(model.fields().graph.cGraphStopFinished.checked());
}

TEST_F(WindowSettingsTest, TheWindowOpensWhereAndAsLargeAsItWasClosedRunAfterRun) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The stored place is taken inside the available area of the primary screen, so the window
    // manager has no reason to move it.
    const QRect closedAt(screen.left() + 40, screen.top() + 30, 700, 500);
    {
        FakeWindowModel model;
        MainWindow window(model, file);
        window.show();
        window.setGeometry(closedAt);
        window.close();
    }
    // Each run stores what the last restored: the place does not creep by a title bar per start.
    for (int run = 0; run < 3; ++run) {
        FakeWindowModel model;
        MainWindow window(model, file);
        // The geometry is already set before show, not moved afterwards.
        EXPECT_EQ(window.geometry(), closedAt) << "placed before it shows, run " << run;
        window.show();
        EXPECT_EQ(window.geometry(), closedAt) << "run " << run;
        window.close();
    }
    // The file uses CRLF line ends, and the size stored is the client size.
    EXPECT_NE(readText(file).find("Width=700\r\nHeight=500\r\nMaximized=FALSE"), std::string::npos) << readText(file);

    // A maximised window comes back maximised, over the size it had before.
    {
        FakeWindowModel model;
        MainWindow window(model, file);
        window.show();
        // Closing while maximised keeps the earlier client rectangle and adds the maximised flag.
        window.showMaximized();
        window.close();
    }
    FakeWindowModel model;
    MainWindow window(model, file);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    const auto placement = WindowSettings(file).windowPlacement();
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->client, closedAt);
    EXPECT_TRUE(placement->maximised);
}

TEST(WindowPlacementTest, AStoredPlaceIsKeptOnlyWhereTheTitleBarCanBeReached) {
    // Two screens side by side, the second one shorter.
    const std::vector<QRect> screens = {QRect(0, 0, 1366, 728), QRect(1366, 0, 1280, 690)};
    const QSize size(856, 691);
    struct Case {
        const char* what;
        std::optional<QPoint> stored;
        QRect expected;
    };
    // The expected heights are each screen's height less 48 (728 − 48 = 680, 690 − 48 = 642), and
    // the centred x is (1366 − 856) / 2 = 255.
    const std::vector<Case> cases = {
        {"on the first screen", QPoint(134, 20), QRect(134, 20, 856, 680)},
        {"on the second screen, clipped to its height", QPoint(1500, 0), QRect(1500, 0, 856, 642)},
        {"partly right of the screens but grabbable", QPoint(2500, 10), QRect(2500, 10, 856, 642)},
        {"above the top: centred", QPoint(134, -26), QRect(255, 36, 856, 680)},
        {"on a screen that is gone: centred", QPoint(-2000, 300), QRect(255, 36, 856, 680)},
        {"nothing stored: centred", std::nullopt, QRect(255, 36, 856, 680)},
    };
    for (const Case& c : cases) EXPECT_EQ(placeOnScreens(c.stored, size, screens), c.expected) << c.what;
    // A 1920×1080 screen at 150 % is 1280×720 points; less the panel and the title bar the window still fits.
    const QRect scaled = placeOnScreens(std::nullopt, size, {QRect(0, 0, 1280, 690)});
    // adjusted(0, -30, 0, 0) grows the rectangle 30 pixels upwards to stand for a title bar, which
    // must still fit on the screen.
    EXPECT_TRUE(QRect(0, 0, 1280, 690).contains(scaled.adjusted(0, -30, 0, 0))) << "with room for a title bar";
    EXPECT_GE(scaled.height(), kMinimumClientHeight);
    EXPECT_LE(kMinimumClientHeight + 48, 690);
}

// A second WindowSettings writes the game command while the window is open; the window's close
// must not write over it.
TEST_F(WindowSettingsTest, ClosingKeepsTheGameCommandAnotherWindowSetMeanwhile) {
    FakeWindowModel model;
    MainWindow window(model, file);
    window.show();
    GameCommand command;
    command.commandLine = "wine LFS.exe";
    command.folder = folder / "lfs";
    ASSERT_TRUE(WindowSettings(file).setGameCommand(command));
    window.close();
    const GameCommand kept = WindowSettings(file).gameCommand();
    EXPECT_EQ(kept.commandLine, "wine LFS.exe");
    EXPECT_EQ(kept.folder, folder / "lfs");
}

TEST_F(WindowSettingsTest, TheCodePageOfTheGamesTextsIsKeptWhereTheCliReadsItToo) {
    {
        FakeWindowModel model;
        MainWindow window(model, file);
        window.show();
        model.setCodePage(CodePage::CentralEuropean);
        window.close();
    }
    // The code page is stored as its number under [game].
    EXPECT_NE(readText(file).find("[game]\r\nCodePage=1250\r\n"), std::string::npos) << readText(file);

    FakeWindowModel model;
    MainWindow window(model, file);
    // The code page is passed to the model in the constructor, before the first supervisor tick.
    EXPECT_EQ(model.textCodePage, CodePage::CentralEuropean) << "set before the first tick reads a text";
    EXPECT_EQ(findControl<QComboBox>(window, "cbCodePage")->currentText(), "Windows-1250 (Central European)");

    // A UTF-8 number, an empty value and a name instead of a number each fall back to Western, as
    // does a missing file below.
    for (const char* stored : {"CodePage=65001", "CodePage=", "CodePage=Cyrillic"}) {
        {
            std::ofstream out(file);
            out << "[game]\n" << stored << "\n";
        }
        EXPECT_EQ(WindowSettings(file).gameCodePage(), CodePage::Western) << stored;
    }
    EXPECT_EQ(WindowSettings(folder / "nothing" / "gearwick.ini").gameCodePage(), CodePage::Western);
}

TEST_F(WindowSettingsTest, UnreadableValuesAndAMissingFileLeaveTheStartValues) {
    {
        std::ofstream out(file);
        // Values that do not parse leave the start values (6000 for seVTEC, cSi checked), and an
        // empty Left means no placement is returned at all.
        out << "[AMain]\nseVTEC.Value=lots\ncSi.Checked=maybe\nLeft=\nTop=5\n";
    }
    FakeWindowModel model;
    WindowSettings settings(file);
    settings.restoreFields(model.fields());
    EXPECT_EQ(model.fields().tweaks.seVTEC.value(), 6000);
    EXPECT_TRUE(model.fields().graph.cSi.checked());
    EXPECT_FALSE(settings.windowPlacement().has_value());

    WindowSettings missing(folder / "nothing" / "gearwick.ini");
    EXPECT_FALSE(missing.windowPlacement().has_value());
    EXPECT_TRUE(missing.dialogFolder().empty());
}

TEST_F(WindowSettingsTest, ASettingsFileThatCannotBeReadIsWarnedOfAndKept) {
    // A FIFO by the file's name would have hung the window before it showed.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    {
        FakeWindowModel model;
        MainWindow window(model, file);
        window.show();
        const auto* box = window.findChild<QMessageBox*>("settingsUnreadable");
        ASSERT_NE(box, nullptr) << "no warning";
        EXPECT_NE(box->text().indexOf("the file is a FIFO, not a regular file"), -1) << box->text().toStdString();
        window.close();
    }
    // The FIFO is still there after close, so the window did not write over a file it could not
    // read.
    EXPECT_EQ(fs::status(file).type(), fs::file_type::fifo) << "the file is left as it is";

    fs::remove(file);
    {
        std::ofstream out(file, std::ios::binary);
        // Written in binary so the bare CR line ends reach the file unchanged.
        out << "[AMain]\rseVTEC.Value=7000\r";
    }
    FakeWindowModel model;
    MainWindow window(model, file);
    window.show();
    EXPECT_EQ(window.findChild<QMessageBox*>("settingsUnreadable"), nullptr);
    EXPECT_EQ(model.fields().tweaks.seVTEC.value(), 7000) << "a file of CR line ends is read";
}

TEST_F(WindowSettingsTest, AStoredPlaceOffEveryScreenIsNotUsed) {
    {
        std::ofstream out(file);
        // A place far off every screen is dropped, so the frame ends up at positive coordinates.
        out << "[AMain]\nLeft=-30000\nTop=-30000\n";
    }
    FakeWindowModel model;
    MainWindow window(model, file);
    window.show();
    EXPECT_GT(window.frameGeometry().bottom(), 0);
    EXPECT_GT(window.frameGeometry().right(), 0);
}

}  // namespace
}  // namespace gw::test
