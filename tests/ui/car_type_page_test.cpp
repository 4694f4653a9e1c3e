// The car-type page: its columns, the binding of each kind of field both ways, `pan07`, the red
// steering lock and the one operation behind each button.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ui/car_type_page.h"
#include "ui/dark_palette.h"
#include "ui/field_widgets.h"
#include "ui/main_window.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

// Shows a full MainWindow over a FakeWindowModel. carTypes and tweaks are references into the
// model's fields, so a test either sets a field and reads the bound widget, or drives the widget
// and reads the field.
class CarTypePageTest : public ::testing::Test {
protected:
    CarTypePageTest() { window.show(); }
    QApplication& app = application();  // before any widget
    FakeWindowModel model;
    // Declared after app and model because members are initialised in declaration order and the
    // window takes the model by reference. The settings path is left empty.
    MainWindow window{model, {}};
    CarTypeFields& carTypes = model.fields().carTypes;
    TweakFields& tweaks = model.fields().tweaks;
};

TEST_F(CarTypePageTest, ShowsTwelveLabelledColumnsInAScrollBox) {
    auto* scroll = findControl<QScrollArea>(window, "ScrollBox");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
    // 84 px is the column width used throughout: label i sits at x = i * 84, and one scroll step
    // is one column.
    EXPECT_EQ(scroll->horizontalScrollBar()->singleStep(), 84);
    for (int i = 0; i < 12; ++i) {
        auto* label = window.findChild<QLabel*>(QStringLiteral("lCT%1").arg(i));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->toolTip(), QStringLiteral("CarType %1").arg(i));
        EXPECT_EQ(label->x(), i * 84);
        // Dividing the edit's x by 84 checks that the weight field lies in column i, whatever its
        // offset within the column.
        EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("veWeight%1").arg(i))->x() / 84, i);
    }
    EXPECT_EQ(window.findChild<QLabel*>("lCT1")->text(), "Touring car\nXRT,RB4,FZ5,LX4\nLX6,RAC,FXO");
    // Every label line fits its column.
    for (int i = 0; i < 12; ++i) {
        auto* label = window.findChild<QLabel*>(QStringLiteral("lCT%1").arg(i));
        const QFontMetrics metrics(label->font());
        for (const QString& line : label->text().split('\n')) {
            // horizontalAdvance measures the rendered width in the label's own font, so this
            // catches any line that would be clipped at 84 px.
            EXPECT_LE(metrics.horizontalAdvance(line), 84) << line.toStdString();
        }
    }
}

// Returns the widget the scroll area moves; its negative x is the scroll offset in pixels.
QWidget* columnsOf(QScrollArea& scroll) { return scroll.widget(); }

TEST_F(CarTypePageTest, TheGridScrollsByWholeColumnsSoNoneIsCut) {
    auto* scroll = findControl<ColumnScrollBox>(window, "ScrollBox");
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->horizontalScrollBar();
    const int shown = scroll->viewport()->width();
    // The viewport holds a whole number of columns, at least six, and the scroll area is exactly
    // as wide as the viewport.
    EXPECT_EQ(shown % 84, 0) << "the viewport holds whole columns only";
    EXPECT_GE(shown / 84, 6);
    EXPECT_EQ(scroll->width(), shown) << "the scroll bar ends where the last shown column does";
    // Twelve columns of 84 px make 1008 px of content, so the bar's maximum is 1008 minus the
    // viewport width, and one page is one viewport.
    EXPECT_EQ(bar->maximum(), 12 * 84 - shown);
    EXPECT_EQ(bar->pageStep(), shown);

    // Every position is a column edge: a move goes on to the next edge in its direction, so what it
    // was to bring into view comes whole.
    bar->setValue(100);
    // 100 lies between the edges 84 and 168. Moving up from 0 it snaps forward to 168; moving down
    // from 168 to 150 it snaps back to 84.
    EXPECT_EQ(bar->value(), 168);
    bar->setValue(150);
    EXPECT_EQ(bar->value(), 84);
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->value(), bar->maximum());
    // The content widget's offset shows that the snap reached the drawn position, not only the
    // bar's value.
    EXPECT_EQ(-columnsOf(*scroll)->x() % 84, 0);

    // A field scrolled into view by the keyboard is shown whole.
    bar->setValue(0);
    // Scrolling a field into view must leave the whole field inside the viewport and the bar on a
    // column edge.
    scroll->ensureWidgetVisible(window.findChild<QWidget*>("veWeight9"));
    const QRect weight9(window.findChild<QWidget*>("veWeight9")->mapTo(scroll->viewport(), QPoint()),
                        window.findChild<QWidget*>("veWeight9")->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(weight9));
    EXPECT_EQ(bar->value() % 84, 0);

    // A notch of the wheel, up and down as a mouse wheel turns, moves one column.
    bar->setValue(84);
    // An angleDelta y of -120 is one standard notch turned down. Sent to the viewport, it moves
    // the bar one column, from 84 to 168.
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &down);
    EXPECT_EQ(bar->value(), 168);
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &up);
    // Two notches up from 168 go to 84 and then to 0, one column each.
    QApplication::sendEvent(scroll->viewport(), &up);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CarTypePageTest, TheCodePageOfTheGamesTextsIsChosenOnThisPage) {
    auto* choice = findControl<QComboBox>(window, "cbCodePage");
    ASSERT_NE(choice, nullptr);
    // Windows-1252 is selected before any pick is made.
    EXPECT_EQ(choice->currentText(), "Windows-1252 (Western)");
    QStringList offered;
    for (int i = 0; i < choice->count(); ++i) offered << choice->itemText(i);
    for (const char* title : {"Windows-1250 (Central European)", "Windows-1251 (Cyrillic)", "Windows-1253 (Greek)",
                              "Windows-1254 (Turkish)", "Windows-1257 (Baltic)"}) {
        EXPECT_TRUE(offered.contains(title)) << title;
    }

    const int cyrillic = choice->findText("Windows-1251 (Cyrillic)");
    choice->setCurrentIndex(cyrillic);
    // Qt emits activated only for a user's pick, and setCurrentIndex does not emit it, so the test
    // emits it by hand to reach the model's textCodePage.
    Q_EMIT choice->activated(cyrillic);
    EXPECT_EQ(model.textCodePage, CodePage::Cyrillic);
}

TEST_F(CarTypePageTest, FloatFieldFollowsTheModelAndTakesTypedNumbers) {
    auto* edit = findControl<FloatEdit>(window, "veWeight3");
    ASSERT_NE(edit, nullptr);
    // 0.1504 shows as 0.150 because the edit formats the value with three decimals.
    carTypes.veWeight[3].setValue(0.1504);
    EXPECT_EQ(edit->text(), "0.150");

    edit->setFocus();
    edit->selectAll();
    // The comma is accepted as the decimal separator, so "2,5" becomes 2.5.
    QTest::keyClicks(edit, "2,5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(carTypes.veWeight[3].value(), 2.5);
    EXPECT_EQ(edit->text(), "2.500");

    // Text that is no number goes back to the value the field holds.
    edit->setText("-");
    // setText does not emit editingFinished, so the signal is emitted directly to make the edit
    // commit or revert.
    Q_EMIT edit->editingFinished();
    EXPECT_DOUBLE_EQ(carTypes.veWeight[3].value(), 2.5);
    EXPECT_EQ(edit->text(), "2.500");
}

TEST_F(CarTypePageTest, SpinFieldClampsAndStepsAsTheFieldDoes) {
    auto* gears = findControl<IntSpin>(window, "seGearsMax0");
    ASSERT_NE(gears, nullptr);
    // A field value of 12 shows as 9, the box's upper bound.
    carTypes.seGearsMax[0].setValue(12);
    EXPECT_EQ(gears->value(), 9);
    gears->setValue(4);
    EXPECT_EQ(carTypes.seGearsMax[0].value(), 4);

    auto* capacity = findControl<IntSpin>(window, "seCCMin2");
    ASSERT_NE(capacity, nullptr);
    EXPECT_EQ(capacity->singleStep(), 100);
    // 5 shows as 10, this box's lower bound. One step of 100 from 10 then gives 110 in the field.
    carTypes.seCCMin[2].setValue(5);
    EXPECT_EQ(capacity->value(), 10);
    capacity->stepBy(1);
    EXPECT_EQ(carTypes.seCCMin[2].value(), 110);

    // A value file may put a gear count below the shown bound of 0; the box shows it, the arrow
    // brings it back to the bound.
    carTypes.seGearsMin[1].setValue(-2);
    auto* low = findControl<IntSpin>(window, "seGearsMin1");
    EXPECT_EQ(low->value(), -2);
    // The field still holds -2 after a downward step; the step does not push it further below the
    // bound.
    low->stepBy(-1);
    EXPECT_EQ(carTypes.seGearsMin[1].value(), -2);
}

TEST_F(CarTypePageTest, ChoiceListShowsNoSelectionAndReportsTheUsersPick) {
    auto* list = findControl<QComboBox>(window, "cbDrivetrain4");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(3), "Default");
    int selected = -2;
    carTypes.cbDrivetrain[4].setSelectAction([&selected](ChoiceField& field) { selected = field.index(); });
    // The -2 sentinel differs from every index the action could report, so if it is unchanged, the
    // action never ran.
    carTypes.cbDrivetrain[4].setIndex(-1);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(selected, -2) << "setting the index from code runs no select action";
    // Emitting activated stands for a pick by the user.
    Q_EMIT list->activated(1);
    EXPECT_EQ(carTypes.cbDrivetrain[4].index(), 1);
    EXPECT_EQ(selected, 1);
}

TEST_F(CarTypePageTest, CheckBoxClickRunsTheFieldsClickActionAndFollowsCode) {
    auto* box = findControl<QCheckBox>(window, "cEnableABS");
    ASSERT_NE(box, nullptr);
    int clicks = 0;
    tweaks.cEnableABS.setClickAction([&clicks](CheckField&) { ++clicks; });
    // The click is placed 6 px from the left edge at half height, where the check indicator is
    // drawn.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_TRUE(tweaks.cEnableABS.checked());
    EXPECT_EQ(clicks, 1);
    // Unlike a choice field's setIndex, setting the check from code also runs the click action, so
    // the count reaches 2.
    tweaks.cEnableABS.setChecked(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(clicks, 2);
}

TEST_F(CarTypePageTest, Pan07AndTheFamily06FieldsFollowTheReleaseFamily) {
    auto* pan07 = findControl<QWidget>(window, "pan07");
    ASSERT_NE(pan07, nullptr);
    // False disables the family-06 fields but keeps them visible and shows pan07. seCCMin0 is not
    // one of those fields and stays enabled.
    carTypes.enableFamily06Fields(false);
    EXPECT_TRUE(pan07->isVisible());
    for (const char* name : {"cbDrivetrain0", "seGearsMin5", "seGearsMax7", "seCylMin11", "seCylMax2", "veTurbo9"}) {
        EXPECT_FALSE(findControl<QWidget>(window, name)->isEnabled()) << name;
        EXPECT_TRUE(findControl<QWidget>(window, name)->isVisibleTo(&window)) << name;
    }
    EXPECT_TRUE(findControl<QWidget>(window, "seCCMin0")->isEnabled());

    carTypes.enableFamily06Fields(true);
    // True hides pan07 again and re-enables the fields.
    EXPECT_FALSE(pan07->isVisible());
    EXPECT_TRUE(findControl<QWidget>(window, "veTurbo9")->isEnabled());
}

TEST_F(CarTypePageTest, DrivetrainOverrideShowsOnlyWhileItsFieldsAreVisible) {
    tweaks.cDrivetrain.setVisible(false);
    tweaks.cbDrivetrain.setVisible(false);
    // Each widget follows its own field's visible flag.
    EXPECT_FALSE(findControl<QWidget>(window, "cDrivetrain")->isVisible());
    EXPECT_FALSE(findControl<QWidget>(window, "cbDrivetrain")->isVisible());
    tweaks.cDrivetrain.setVisible(true);
    tweaks.cbDrivetrain.setVisible(true);
    EXPECT_TRUE(findControl<QWidget>(window, "cDrivetrain")->isVisible());
    EXPECT_TRUE(findControl<QWidget>(window, "cbDrivetrain")->isVisible());
}

TEST_F(CarTypePageTest, SteeringLockAboveNinetyShowsInRed) {
    auto* lock = findControl<QSpinBox>(window, "veSteeringLock");
    ASSERT_NE(lock, nullptr);
    // The palette's failure red: dark red on a light ground, a lighter one on a dark ground.
    const QColor red = failureColour(lock->palette());
    EXPECT_EQ(red.hue(), 0);
    // 90 is the highest value still shown in the normal colour and 91 the first shown in red; 36
    // goes back to normal.
    tweaks.veSteeringLock.setValue(90);
    EXPECT_NE(lock->palette().color(QPalette::Text), red);
    tweaks.veSteeringLock.setValue(91);
    EXPECT_EQ(lock->palette().color(QPalette::Text), red);
    tweaks.veSteeringLock.setValue(36);
    EXPECT_NE(lock->palette().color(QPalette::Text), red);
}

TEST_F(CarTypePageTest, EachButtonRunsItsOneOperation) {
    const std::vector<std::pair<const char*, UiAction>> buttons = {
        {"sbReadCT", UiAction::ReadCarTypes},
        {"sbWriteCT", UiAction::WriteCarTypes},
        {"sbLoadDefault", UiAction::LoadCarTypeDefaults},
        {"sbLoadCT", UiAction::LoadCarTypesFromFile},
        {"sbSaveCT", UiAction::SaveCarTypesToFile},
        {"sbQuickLoadCT", UiAction::QuickLoadCarTypes},
        {"sbQuickSaveCT", UiAction::QuickSaveCarTypes},
        {"sbLoadAll", UiAction::LoadAll},
        {"sbSaveAll", UiAction::SaveAll},
        {"sbWriteAll", UiAction::WriteAll},
        {"sbSetMaxLock", UiAction::SetMaxSteeringLock},
        {"sbTeleportLoad", UiAction::LoadPositionsFile},
        {"sbTeleportSave", UiAction::SavePositionsFile},
        {"sbUndo", UiAction::UndoLastWrite},
    };
    // Clearing actions before each click means each record holds only that button's action.
    for (const auto& [name, action] : buttons) {
        auto* button = findControl<QPushButton>(window, name);
        ASSERT_NE(button, nullptr) << name;
        model.actions.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(model.actions, std::vector<UiAction>{action}) << name;
    }
    // The tooltip, including its blank line, must match exactly.
    EXPECT_EQ(findControl<QPushButton>(window, "sbWriteCT")->toolTip(), "Write CarType values to LFS. \n\nLet's rock!");
}

TEST_F(CarTypePageTest, TeleportLampsFollowTheirSlots) {
    // The lamps are JvLED1 to JvLED9, and all are off at start.
    for (int i = 1; i <= 9; ++i) {
        auto* lamp = window.findChild<Led*>(QStringLiteral("JvLED%1").arg(i));
        ASSERT_NE(lamp, nullptr) << i;
        EXPECT_FALSE(lamp->lit());
    }
    // Lighting slot 3 lights JvLED4: each lamp's name is one higher than its slot index in the
    // model.
    model.positionLamp(3).setLit(true);
    EXPECT_TRUE(window.findChild<Led*>("JvLED4")->lit());
    EXPECT_FALSE(window.findChild<Led*>("JvLED3")->lit());
}

TEST_F(CarTypePageTest, ColourPanelClickIsTheFieldsClick) {
    // A standalone field and panel outside the window's fields; the panel takes its object name
    // from the field.
    ColourField colour("pcTest", makeColour(0x10, 0x20, 0x30));
    int clicks = 0;
    colour.setClickAction([&clicks](ColourField&) { ++clicks; });
    ColourPanel panel(colour, &window);
    EXPECT_EQ(panel.objectName(), "pcTest");
    EXPECT_EQ(panel.shownColour(), QColor(0x10, 0x20, 0x30));
    // Changing the field's colour changes what the panel shows, with no call on the panel.
    colour.setColour(makeColour(0xFF, 0, 0));
    EXPECT_EQ(panel.shownColour(), QColor(Qt::red));
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace gw::test
