// Widgets that each show one editor field and follow it both ways: a user's edit goes into the
// field, a change of the field (from the game, a value file, a preset) comes back to the widget.
// Every widget carries the field's name as its object name.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include "fields/check_field.h"
#include "fields/choice_field.h"
#include "fields/colour_field.h"
#include "fields/field.h"
#include "fields/float_field.h"
#include "fields/int_field.h"
#include "fields/lamp_field.h"
#include "ui/display_pace.h"

class QButtonGroup;

namespace gw {

// Enabled, visible and hint of the field onto its widget. Read-only is kind-specific.
void followCommonState(QWidget& widget, const Field& field, FieldChange change);

// Decimal field: typed text is taken when the user leaves the field or presses Enter; text the
// field does not take is replaced by the field's own value. A number wider than the field shows from
// its first digit while the user is not editing it, and whole in the tool tip.
class FloatEdit : public QLineEdit {
    Q_OBJECT
public:
    FloatEdit(FloatField& field, QWidget* parent);
    FloatField& field() const { return field_; }
    // What the user has typed so far goes into the field, and the text stays as typed (so a
    // half-written number is not reformatted under the cursor).
    void takeTypedText();

    // Whether the whole text fits in the field as it is now.
    bool textFits() const;
    // Characters a user may type: every value of the range at the field's decimals fits; 0 for no limit.
    int characterLimit() const;
    // Why the last key was refused (also shown as a tool tip at the field); empty when it was taken.
    const QString& refusal() const { return refusal_; }
    // For a field the program sets far more often than anyone reads it (live data): its value shows at
    // a readable pace instead of at every change.
    void paceDisplay();

protected:
    // The field's character limit holds for typing only; a refused key says why.
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void commit();
    void onFieldChange(FieldChange change);
    // The field's text, shown from its start unless the user is editing it.
    void showFieldText();
    void updateToolTip();
    void refuse(const QString& why);

    FloatField& field_;
    QString refusal_;
    ScopedObserver observer_;
    bool keepTyping_ = false;
    DisplayPace* pace_ = nullptr;
};

// Integer spin field. The arrows stop at the shown lower bound even where the field itself lets
// a value file or the game put a number below it. The mouse wheel changes the value only while the
// field has the focus; otherwise the wheel goes on to what holds the field (a scrolled page).
class IntSpin : public QSpinBox {
    Q_OBJECT
public:
    IntSpin(IntField& field, QWidget* parent);
    IntField& field() const { return field_; }
    void stepBy(int steps) override;
    // As FloatEdit::paceDisplay.
    void paceDisplay();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyRange();
    void onFieldChange(FieldChange change);

    IntField& field_;
    ScopedObserver observer_;
    DisplayPace* pace_ = nullptr;
};

// A pick-only list; like the spin field it takes the mouse wheel only while it has the focus.
class ChoiceCombo : public QComboBox {
    Q_OBJECT
public:
    ChoiceCombo(ChoiceField& field, QWidget* parent);
    ChoiceField& field() const { return field_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void onFieldChange(FieldChange change);

    ChoiceField& field_;
    ScopedObserver observer_;
};

// A radio group: the group box carries the field's name, its buttons are named name + index.
class RadioChoice : public QGroupBox {
    Q_OBJECT
public:
    RadioChoice(ChoiceField& field, QWidget* parent, int columns = 1);
    ChoiceField& field() const { return field_; }

private:
    void showIndex();
    void onFieldChange(FieldChange change);

    ChoiceField& field_;
    QButtonGroup* buttons_;
    ScopedObserver observer_;
};

class FieldCheckBox : public QCheckBox {
    Q_OBJECT
public:
    FieldCheckBox(CheckField& field, QWidget* parent);
    CheckField& field() const { return field_; }

private:
    void onFieldChange(FieldChange change);

    CheckField& field_;
    ScopedObserver observer_;
};

// A clickable panel showing a colour; a click is the field's click (which opens the picker).
class ColourPanel : public QFrame {
    Q_OBJECT
public:
    ColourPanel(ColourField& field, QWidget* parent);
    ColourField& field() const { return field_; }
    QColor shownColour() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showColour();
    void onFieldChange(FieldChange change);

    ColourField& field_;
    ScopedObserver observer_;
};

// A small round lamp, lit in its colour or dark grey.
class Led : public QWidget {
    Q_OBJECT
public:
    explicit Led(QWidget* parent, QColor litColour = QColor(0, 255, 0));
    bool lit() const { return lit_; }
    void setLit(bool lit);
    QColor litColour() const { return litColour_; }
    // A lamp with more than one lit state (the game lamp: green, or yellow for a game it cannot use).
    void setLitColour(const QColor& colour);
    QSize sizeHint() const override { return {13, 13}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool lit_ = false;
    QColor litColour_;
};

// A lamp that shows a LampField.
class FieldLed : public Led {
    Q_OBJECT
public:
    FieldLed(LampField& field, QWidget* parent);

private:
    LampField& field_;
    ScopedObserver observer_;
};

// The widget of the field's kind (radio groups for ChoiceStyle::Radio), bound and parented.
QWidget* makeFieldWidget(Field& field, QWidget* parent);

QString toQt(const std::string& text);
// Captions that were written with CR LF between lines show with plain line breaks.
QString toQtLines(std::string_view text);

}  // namespace gw
