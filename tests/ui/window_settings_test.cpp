// The settings file: what the window keeps between runs and how it writes it.
#include <QComboBox>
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

class WindowSettingsTest : public ::testing::Test {
protected:
    WindowSettingsTest() {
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
        window.close();
    }
    const std::string text = readText(file);
    EXPECT_NE(text.find("[AMain]"), std::string::npos);
    EXPECT_NE(text.find("seVTEC.Value=7300"), std::string::npos);
    EXPECT_NE(text.find("cSi.Checked=FALSE"), std::string::npos);
    EXPECT_NE(text.find("cGraphStopFinished.Checked=TRUE"), std::string::npos);

    FakeWindowModel model;
    int siClicks = 0;
    model.fields().graph.cSi.setClickAction([&siClicks](CheckField&) { ++siClicks; });
    MainWindow window(model, file);
    EXPECT_EQ(model.folder, folder / "values") << "read at start, before any dialog can open";
    window.show();
    EXPECT_EQ(model.fields().tweaks.seVTEC.value(), 7300);
    EXPECT_FALSE(model.fields().graph.cSi.checked());
    EXPECT_EQ(siClicks, 1) << "a restored box behaves like a click";
    EXPECT_DOUBLE_EQ(model.fields().graph.veGraphStartSpeed.value(), 62.5);
    EXPECT_TRUE(model.fields().graph.cGraphStopFinished.checked());
}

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
    EXPECT_NE(readText(file).find("[game]\r\nCodePage=1250\r\n"), std::string::npos) << readText(file);

    FakeWindowModel model;
    MainWindow window(model, file);
    EXPECT_EQ(model.textCodePage, CodePage::CentralEuropean) << "set before the first tick reads a text";
    EXPECT_EQ(findControl<QComboBox>(window, "cbCodePage")->currentText(), "Windows-1250 (Central European)");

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
        out << "[AMain]\nseVTEC.Value=lots\ncSi.Checked=maybe\nLeft=\nTop=5\n";
    }
    FakeWindowModel model;
    WindowSettings settings(file);
    settings.restoreFields(model.fields());
    EXPECT_EQ(model.fields().tweaks.seVTEC.value(), 6000);
    EXPECT_TRUE(model.fields().graph.cSi.checked());
    EXPECT_FALSE(settings.windowLocation().has_value());

    WindowSettings missing(folder / "nothing" / "gearwick.ini");
    EXPECT_FALSE(missing.windowLocation().has_value());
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
    EXPECT_EQ(fs::status(file).type(), fs::file_type::fifo) << "the file is left as it is";

    fs::remove(file);
    {
        std::ofstream out(file, std::ios::binary);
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
