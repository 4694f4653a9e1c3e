// The window's structure, status bar and page handlers against a recording model.
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <QSpinBox>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

#include "files/temp_folder.h"
#include "ui/field_widgets.h"
#include "ui/game_command_dialog.h"
#include "ui/main_window.h"
#include "ui/status_bar.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // The application must be created before the model and the window, which depend on this member
    // order.
    QApplication& app = application();  // before any widget
    FakeWindowModel model;
    MainWindow window{model, {}};
};

TEST_F(MainWindowTest, HasTheCaptionSizeAndPagesOfTheProgram) {
    EXPECT_EQ(window.objectName(), "AMain");
    EXPECT_EQ(window.windowTitle(), "Gearwick v2.21");
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The size is capped at the available screen less 24 by 48 pixels. On a 1024 × 768 area the
    // cap is 1000 × 720, so 856 × 691 stays.
    EXPECT_EQ(window.size(), QSize(856, 691).boundedTo(screen - QSize(24, 48)));
    EXPECT_LT(window.minimumSize().width(), window.maximumSize().width()) << "the window can be resized";
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

    auto* pages = findControl<QTabWidget>(window, "JvPageControl");
    ASSERT_NE(pages, nullptr);
    // In a Qt tab text "&&" is shown as a single '&', since one '&' alone marks a mnemonic.
    const std::vector<std::pair<QString, QString>> expected = {
        {"tabCarType", "Car Type Editor && tweaks"}, {"tabEngine", "Engine Tweaker"},
        {"tabOnTrack", "On-Track Car Tweaker"},      {"tabDemoCars", "Demo cars editor"},
        {"tabDemoWheels", "Demo cars Wheels / Rims"}};
    ASSERT_EQ(pages->count(), static_cast<int>(expected.size()));
    for (int i = 0; i < pages->count(); ++i) {
        // Each tab holds a scroll area, and the page itself is the scroll area's widget.
        auto* scroll = qobject_cast<QScrollArea*>(pages->widget(i));
        ASSERT_NE(scroll, nullptr) << "a page scrolls where the window is too small for it";
        EXPECT_EQ(scroll->widget()->objectName(), expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(pages->tabText(i), expected[static_cast<std::size_t>(i)].second);
    }
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST_F(MainWindowTest, DemoCarColumnsShowTheCarCodeOverTheCarName) {
    // Shown, and each tab selected in turn, so the layouts give the labels real geometries to
    // compare.
    window.show();
    for (const auto& [index, page] : {std::pair{3, "gbDemoCarsEngine"}, std::pair{4, "gbDemoCarsWheels"}}) {
        window.pages()->setCurrentIndex(index);
        auto* group = findControl<QWidget>(window, page);
        ASSERT_NE(group, nullptr) << page;
        const std::vector<std::pair<QString, QString>> heads = {
            {"XFG", "XF GTI"}, {"XRG", "XR GT"}, {"FBM", "FORMULA BMW FB02"}};
        // Code and name share one column: the bold code above, the name below, both with the same
        // horizontal centre.
        for (const auto& [code, name] : heads) {
            auto* codeLabel = group->findChild<QLabel*>("lDemo" + code);
            auto* nameLabel = group->findChild<QLabel*>("lDemo" + code + "Name");
            ASSERT_NE(codeLabel, nullptr) << page << ' ' << code.toStdString();
            ASSERT_NE(nameLabel, nullptr) << page << ' ' << code.toStdString();
            EXPECT_EQ(codeLabel->text(), code);
            EXPECT_TRUE(codeLabel->font().bold());
            EXPECT_EQ(nameLabel->text(), name);
            EXPECT_LT(codeLabel->geometry().bottom(), nameLabel->geometry().top()) << "the code stands above";
            EXPECT_EQ(codeLabel->geometry().center().x(), nameLabel->geometry().center().x());
        }
        // Each car's fields stand in the column of its heading.
        auto* xrgName = group->findChild<QLabel*>("lDemoXRGName");
        // One XRG field per page, checked to have its centre between the left and right edges of
        // the XRG name label.
        auto* xrgField = group->findChild<QWidget*>(
            std::string_view(page) == "gbDemoCarsEngine" ? "veDemoXRGEngineCC" : "veDemoXRGFrontTrack");
        ASSERT_NE(xrgField, nullptr);
        EXPECT_TRUE(xrgName->geometry().left() <= xrgField->geometry().center().x() &&
                    xrgField->geometry().center().x() <= xrgName->geometry().right());
    }
}

TEST_F(MainWindowTest, StatusBarHasSixPanelsWithTheLampInTheFirst) {
    auto* bar = findControl<GameStatusBar>(window, "StatusBar");
    ASSERT_NE(bar, nullptr);
    // Panels 0 to 4 have fixed widths; panel 5 has only a minimum and takes the rest.
    const int widths[] = {20, 150, 200, 160, 200};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bar->panel(i)->width(), widths[i]) << i;
    EXPECT_GE(bar->panel(5)->minimumWidth(), 50);
    auto* lamp = findControl<Led>(window, "JvLEDLFS");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->parentWidget(), bar->panel(0));
}

// Each tick asks the model once and copies running, the panel texts and the hint into the lamp,
// the panels and the tool tip. An empty text empties its panel.
TEST_F(MainWindowTest, SupervisorTickRefreshesTheStatusBarFromTheModel) {
    auto* bar = window.gameStatusBar();
    model.status_.running = false;
    model.status_.panels = {"", "LFS is NOT running!", "", "", "", ""};
    window.supervisorTick();
    EXPECT_EQ(model.ticks, 1);
    EXPECT_FALSE(bar->lamp()->lit());
    EXPECT_EQ(bar->panel(1)->text(), "LFS is NOT running!");
    for (int i = 2; i <= 5; ++i) EXPECT_TRUE(bar->panel(i)->text().isEmpty());

    model.status_.running = true;
    model.status_.panels = {"", "LFS 7D is running.", "Driver (PLATE)", "XRT (XR GT TURBO)", "BL1", "On track, 12"};
    model.status_.hint = "pID: 4242, ProcHnd: 17";
    window.supervisorTick();
    EXPECT_TRUE(bar->lamp()->lit());
    EXPECT_EQ(bar->panel(1)->text(), "LFS 7D is running.");
    EXPECT_EQ(bar->panel(2)->text(), "Driver (PLATE)");
    EXPECT_EQ(bar->panel(5)->text(), "On track, 12");
    EXPECT_EQ(bar->toolTip(), "pID: 4242, ProcHnd: 17");
    // The tick timer repeats every 500 ms and is already running.
    EXPECT_EQ(window.supervisorTimer()->interval(), 500);
    EXPECT_TRUE(window.supervisorTimer()->isActive());
}

// A warning lights the lamp in the warning colour and widens the state panel so its long text fits
// whole. The room comes from the driver's panel, so the two still add up to 150 + 200 = 350.
// Without the warning both go back to 150 and 200.
TEST_F(MainWindowTest, TheLampIsYellowForAGameTheProgramCannotUse) {
    auto* lamp = window.gameStatusBar()->lamp();
    model.status_.running = true;
    model.status_.warning = true;
    model.status_.panels = {"", "LFS found, but its memory cannot be opened.", "", "", "", ""};
    window.supervisorTick();
    EXPECT_TRUE(lamp->lit());
    EXPECT_EQ(lamp->litColour(), kGameWarningLampColour);
    QLabel* state = window.gameStatusBar()->panel(1);
    EXPECT_EQ(state->text(), "LFS found, but its memory cannot be opened.");
    EXPECT_GE(state->contentsRect().width(), state->fontMetrics().horizontalAdvance(state->text()))
        << "the whole text is in sight";
    EXPECT_EQ(state->width() + window.gameStatusBar()->panel(2)->width(), 350) << "the driver's panel lends the room";

    model.status_.warning = false;
    model.status_.panels[1] = "LFS 7D is running.";
    window.supervisorTick();
    EXPECT_TRUE(lamp->lit());
    EXPECT_EQ(lamp->litColour(), kGameLampColour);
    EXPECT_EQ(state->width(), 150);
    EXPECT_EQ(window.gameStatusBar()->panel(2)->width(), 200);
}

// A note is shown over panels 2 to 5 as soon as the model calls the listener, without waiting for
// a tick, while the lamp and panel 1 stay visible. A 400-character note is shortened on screen and
// kept whole in the tool tip, and an empty note hides the label.
TEST_F(MainWindowTest, ANoteLiesOverPanelsTwoToFiveAndShowsAsSoonAsItIsPosted) {
    window.show();
    auto* bar = window.gameStatusBar();
    model.status_.running = true;
    model.status_.panels = {"", "LFS 7D is running.", "Driver (PLATE)", "XRT (XR GT TURBO)", "BL1", "On track, 12"};
    window.supervisorTick();
    EXPECT_FALSE(bar->note()->isVisible());

    ASSERT_TRUE(model.noteListener) << "the window listens for notes";
    model.status_.note = "Engine written to LFS.";
    model.noteListener();
    QLabel* note = bar->note();
    EXPECT_TRUE(note->isVisible()) << "without waiting for a tick";
    EXPECT_EQ(note->text(), "Engine written to LFS.");
    EXPECT_EQ(note->geometry().left(), bar->panel(2)->geometry().left());
    EXPECT_EQ(note->geometry().right(), bar->panel(5)->geometry().right());
    EXPECT_FALSE(note->geometry().intersects(bar->panel(1)->geometry())) << "the game state stays in sight";
    EXPECT_TRUE(bar->lamp()->isVisible());
    EXPECT_EQ(bar->panel(2)->text(), "Driver (PLATE)") << "the panels underneath keep their texts";

    const std::string reason(400, 'x');
    model.status_.note = reason;
    window.supervisorTick();
    EXPECT_LT(note->text().size(), 400) << "cut to the room there is";
    EXPECT_EQ(note->toolTip().toStdString(), reason) << "whole in the tool tip";

    model.status_.note.clear();
    window.supervisorTick();
    EXPECT_FALSE(note->isVisible());
}

TEST_F(MainWindowTest, ChangingPagesRunsTheShowAndChangeHandlersOfTheNewPage) {
    // Index 0 is current from the start, so only these two changes are recorded, in this order.
    window.pages()->setCurrentIndex(1);
    window.pages()->setCurrentIndex(2);
    EXPECT_EQ(model.shown, (std::vector<PageId>{PageId::Engine, PageId::OnTrack}));
    EXPECT_EQ(model.activated, (std::vector<PageId>{PageId::Engine, PageId::OnTrack}));
}

// The 10 ms VTEC timer follows the checkbox at once, in both directions.
TEST_F(MainWindowTest, VtecTimerRunsExactlyWhileItsBoxIsChecked) {
    auto* timer = window.findChild<QTimer*>("tVTEC");
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    model.fields().tweaks.cVTEC.setChecked(true);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10);
    model.fields().tweaks.cVTEC.setChecked(false);
    EXPECT_FALSE(timer->isActive());
}

TEST(StartLfs, TheButtonShowsWhileNoGameRunsAndStartsTheStoredCommand) {
    application();
    TempFolder folder;
    // CRLF lines and a quoted Windows path with backslashes, which must reach the model unchanged.
    writeText(folder / "gearwick.ini", "[game]\r\nCommand=wine \"C:\\Program Files\\LFS\\LFS.exe\"\r\nFolder=/games/lfs\r\n");
    FakeWindowModel model;
    MainWindow window(model, folder / "gearwick.ini");
    QToolButton* button = window.gameStatusBar()->startButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Start LFS");
    EXPECT_EQ(button->objectName(), "sbStartLFS");

    // The start button shows only while no game runs, and a click passes the stored command and
    // folder to the model.
    model.status_.running = false;
    window.supervisorTick();
    EXPECT_TRUE(button->isVisibleTo(&window));
    button->click();
    ASSERT_EQ(model.started.size(), 1U);
    EXPECT_EQ(model.started[0], (GameCommand{"wine \"C:\\Program Files\\LFS\\LFS.exe\"", "/games/lfs"}));

    model.status_.running = true;
    window.supervisorTick();
    EXPECT_FALSE(button->isVisibleTo(&window));
}

// A command whose quote is never closed is refused with a visible problem line, and the dialog
// must grow so every wrapped label gets the height its text needs. A command that splits into
// words is accepted with its outer spaces removed.
TEST(StartLfs, TheDialogTakesOnlyACommandThatSplitsIntoWords) {
    application();
    GameCommandDialog dialog({"wine x.exe", "/games"}, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.commandEdit()->text(), "wine x.exe");
    dialog.commandEdit()->setText("wine \"C:\\LFS\\LFS.exe");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.problem()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.problem()->text(), "the command has a \" without its closing \".");
    // The dialog grew with the problem's line: every label has the height its wrapped text needs.
    QApplication::processEvents();
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isVisible() && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }

    dialog.commandEdit()->setText(" wine \"C:\\LFS\\LFS.exe\" ");
    dialog.folderEdit()->setText("/home/u/LFS");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.command(), (GameCommand{"wine \"C:\\LFS\\LFS.exe\"", "/home/u/LFS"}));
}

// The port spin box starts at the value given; 0 is shown as "never" and returned as 0. Without a
// port argument the dialog uses 29999.
TEST(StartLfs, TheDialogShowsTheInSimPortBesideTheCommand) {
    application();
    GameCommandDialog dialog({"wine x.exe", "/games"}, nullptr, 30000);
    auto* port = dialog.findChild<QSpinBox*>(QStringLiteral("seInSimPort"));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->value(), 30000);
    port->setValue(0);
    EXPECT_EQ(port->text(), "never");
    dialog.accept();
    EXPECT_EQ(dialog.inSimPort(), 0);
    EXPECT_EQ(GameCommandDialog({}, nullptr).inSimPort(), 29999) << "the default";
}

}  // namespace
}  // namespace gw::test
