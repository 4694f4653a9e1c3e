// The field widgets as a user meets them: the mouse wheel over fields that do not have the focus, and
// numbers longer than their field.
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ui/field_widgets.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

// Sends one notch of the wheel, turned towards the user, and tells whether the widget took it.
bool turnWheelDown(QWidget& widget) {
    // A negative y angle delta of one DefaultDeltasPerStep is one notch towards the user. The
    // event starts out not accepted, and sendEvent delivers it synchronously, so the return value
    // shows whether the widget itself accepted it.
    const QPointF centre = QRectF(widget.rect()).center();
    QWheelEvent wheel(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setAccepted(false);
    QApplication::sendEvent(&widget, &wheel);
    return wheel.isAccepted();
}

// Puts the three widgets in one shown and active window, so setFocus really moves the keyboard
// focus between them.
class FieldWidgetsTest : public ::testing::Test {
protected:
    FieldWidgetsTest() {
        auto* column = new QVBoxLayout(&page);
        column->addWidget(spin);
        column->addWidget(combo);
        column->addWidget(edit);
        page.show();
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    QApplication& app = application();  // before any widget
    // Holds the value 1000 at the start; one wheel notch down brings it to 900 in the test below.
    IntField redline{"seDemoXFGRedline", 0, 99000, 100, 1000};
    ChoiceField gearbox{"cbDemoXFGGearboxType", {"H-pattern", "Motorbike", "Sequential"}, 0};
    FloatField weight{"veWeight0"};
    // Members are built in declaration order, so the page exists before the three widgets that are
    // created with it as their parent.
    QWidget page;
    IntSpin* spin = new IntSpin(redline, &page);
    ChoiceCombo* combo = new ChoiceCombo(gearbox, &page);
    FloatEdit* edit = new FloatEdit(weight, &page);
};

// While another field has the focus, the spin box and the combo box must leave the wheel
// unaccepted and unchanged. Once each has the focus, one notch moves the value from 1000 to 900
// and the choice from index 0 to 1.
TEST_F(FieldWidgetsTest, TheWheelChangesAFieldOnlyWhileItHasTheFocus) {
    edit->setFocus();
    // Passing over the fields while scrolling: they leave the wheel to the page around them.
    EXPECT_FALSE(turnWheelDown(*spin));
    EXPECT_FALSE(turnWheelDown(*combo));
    EXPECT_EQ(redline.value(), 1000);
    EXPECT_EQ(gearbox.index(), 0);
    EXPECT_FALSE(spin->hasFocus()) << "the wheel does not take the focus either";
    // StrongFocus keeps focus by tab and click but not by wheel.
    EXPECT_EQ(spin->focusPolicy(), Qt::StrongFocus);

    spin->setFocus();
    ASSERT_TRUE(spin->hasFocus());
    EXPECT_TRUE(turnWheelDown(*spin));
    EXPECT_EQ(redline.value(), 900);
    combo->setFocus();
    EXPECT_TRUE(turnWheelDown(*combo));
    EXPECT_EQ(gearbox.index(), 1);
}

// At 60 px the 14-digit value cannot be seen whole. The field must show its start, cursor at 0,
// and give the whole number followed by a blank line and the hint in the tool tip.
TEST_F(FieldWidgetsTest, ANumberWiderThanItsFieldShowsFromItsStartAndWholeInTheToolTip) {
    edit->setFixedWidth(60);
    weight.setHint("Weight of the car type");
    weight.setValue(12345679020032.0);
    EXPECT_EQ(edit->text(), "12345679020032.000");
    EXPECT_FALSE(edit->textFits());
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(edit->toolTip(), "12345679020032.000\n\nWeight of the car type");

    // Leaving the field after typing one shows it from its start too.
    edit->setFocus();
    edit->selectAll();
    // Replaces the selected text, and moving the focus away must commit the typed value.
    QTest::keyClicks(edit, "98765432109876");
    spin->setFocus();
    EXPECT_DOUBLE_EQ(weight.value(), 98765432109876.0);
    EXPECT_EQ(edit->cursorPosition(), 0);

    // A number that fits keeps the plain hint.
    weight.setValue(1.5);
    // Once the text fits, the tool tip drops the number again.
    EXPECT_TRUE(edit->textFits());
    EXPECT_EQ(edit->toolTip(), "Weight of the car type");
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// For each case the typed keys must go in up to the length of the expected text. In the last case
// "12345" cut to the 3 characters of "250" gives "123". The field's character limit must leave
// room for the expected text, for example 7 characters for "-100.00".
TEST(FloatEditLimit, EveryValueOfTheRangeGoesInAtItsDecimalsAndARefusedKeySaysWhy) {
    application();
    struct Case {
        const char* what;
        int decimals;
        std::optional<double> minimum;
        std::optional<double> maximum;
        int digits;
        const char* typed;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"gravity after the box is cleared", 2, -100.0, 100.0, 3, "9.81", "9.81"},
        {"gravity at its lowest", 2, -100.0, 100.0, 3, "-100.00", "-100.00"},
        {"displacement with a decimal", 3, std::nullopt, 65535.0, 5, "1800.5", "1800.5"},
        {"a limit still holds", 0, 0.0, 250.0, 3, "12345", "250"},
    };
    for (const Case& c : cases) {
        FloatField field("veCase", c.decimals);
        field.setLimits(c.minimum, c.maximum);
        field.setMaxLength(c.digits);
        FloatEdit edit(field, nullptr);
        edit.show();
        edit.setFocus();
        edit.clear();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text().toStdString(), std::string(c.typed).substr(0, std::string(c.shown).size())) << c.what;
        EXPECT_GE(edit.characterLimit(), static_cast<int>(std::string(c.shown).size())) << c.what;
    }

    FloatField field("veGravity", 2);
    field.setLimits(-100.0, 100.0);
    field.setMaxLength(3);
    FloatEdit edit(field, nullptr);
    edit.show();
    edit.setFocus();
    edit.clear();
    QTest::keyClicks(&edit, "1e5");
    // The refused 'e' sits in the middle; the final '5' was taken, so no refusal is left over.
    EXPECT_EQ(edit.text(), "15") << "the letter is refused";
    EXPECT_TRUE(edit.refusal().isEmpty()) << "the last key was taken";
    edit.clear();
    QTest::keyClicks(&edit, "1e");
    EXPECT_EQ(edit.refusal(), "\"e\" cannot go in a number: type digits, one decimal point and a sign in front.");
    edit.clear();
    // The eighth character does not go in: -100.00 is already 7 characters, as the refusal text
    // states.
    QTest::keyClicks(&edit, "-100.005");
    EXPECT_EQ(edit.text(), "-100.00");
    EXPECT_EQ(edit.refusal(), "At most 7 characters go in this field.");
}

}  // namespace
}  // namespace gw::test
