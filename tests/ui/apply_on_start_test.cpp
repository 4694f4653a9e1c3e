// "Apply on start..." and "Undo last write" in the window: the dialog edits the model's list, the list
// comes back from the settings file in the next run, and Ctrl+Z asks the model to undo.
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ui/apply_on_start_dialog.h"
#include "ui/main_window.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

class ApplyOnStartTest : public ::testing::Test {
protected:
    ApplyOnStartTest() {
        char pattern[] = "/tmp/gw_apply_XXXXXX";
        folder = mkdtemp(pattern);
    }
    ~ApplyOnStartTest() override { fs::remove_all(folder); }
    QApplication& app = application();
    fs::path folder;
};

TEST_F(ApplyOnStartTest, TheListComesBackFromTheSettingsFileInTheNextRun) {
    const fs::path file = folder / "gearwick.ini";
    const std::vector<fs::path> files = {folder / "Grüne Hölle.gw7Dall", folder / "types.gw7Dct"};
    {
        FakeWindowModel model;
        MainWindow window(model, file);
        window.show();
        model.applyOnStart = files;
        window.close();
    }
    FakeWindowModel model;
    MainWindow window(model, file);
    EXPECT_EQ(model.applyOnStart, files) << "read before the first tick can attach";

    // An emptied list stays empty: no file of the last run comes back.
    model.applyOnStart.clear();
    window.close();
    FakeWindowModel again;
    MainWindow next(again, file);
    EXPECT_TRUE(again.applyOnStart.empty());
}

TEST_F(ApplyOnStartTest, TheDialogAddsEachFileOnceRemovesTheSelectedAndKeepsTheModelUntilOk) {
    FakeWindowModel model;
    model.applyOnStart = {"/setups/a.gw7Dct"};
    ApplyOnStartDialog dialog(model, nullptr);
    dialog.addFiles({"/setups/b.gw7Dot", "/setups/a.gw7Dct", "/setups/c.gw7Dall"});
    EXPECT_EQ(dialog.files(), (std::vector<fs::path>{"/setups/a.gw7Dct", "/setups/b.gw7Dot", "/setups/c.gw7Dall"}));
    EXPECT_FALSE(dialog.removeButton()->isEnabled());
    dialog.list()->item(1)->setSelected(true);
    ASSERT_TRUE(dialog.removeButton()->isEnabled());
    QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.files(), (std::vector<fs::path>{"/setups/a.gw7Dct", "/setups/c.gw7Dall"}));
    EXPECT_EQ(model.applyOnStart, std::vector<fs::path>{"/setups/a.gw7Dct"});
}

TEST_F(ApplyOnStartTest, CtrlZUndoesTheLastWrite) {
    FakeWindowModel model;
    MainWindow window(model, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model.actions, std::vector<UiAction>{UiAction::UndoLastWrite});
}

}  // namespace
}  // namespace gw::test
