/*
 * Binds each kind of editor field to a Qt widget and keeps the two in step. Each constructor
 * copies the field's current state into the widget and connects a user-only signal that writes
 * into the field. It then registers a ScopedObserver that sends every FieldChange back to the
 * widget. Updates coming from the field run under a QSignalBlocker, so showing a value never feeds
 * it back into the field. makeFieldWidget chooses the widget by the field's kind; FloatEdit and
 * IntSpin can defer value updates through a DisplayPace once paceDisplay has been called.
 */
#include "ui/field_widgets.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

namespace gw {

QString toQt(const std::string& text) { return QString::fromStdString(text); }

QString toQtLines(std::string_view text) {
    // The length is passed explicitly because a string_view need not end in a null character.
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// Only Enabled, Visible and Text are handled here; the tool tip comes from the field's hint, not
// its caption, and every other change is ignored.
void followCommonState(QWidget& widget, const Field& field, FieldChange change) {
    switch (change) {
        case FieldChange::Enabled:
            widget.setEnabled(field.enabled());
            break;
        case FieldChange::Visible:
            widget.setHidden(!field.visible());
            break;
        case FieldChange::Text:
            widget.setToolTip(toQtLines(field.hint()));
            break;
        default:
            break;
    }
}

namespace {

// Runs the three common changes once, so a new widget starts in the field's current enabled,
// visible and hint state.
void applyAllCommon(QWidget& widget, const Field& field) {
    widget.setObjectName(toQt(field.name()));
    for (FieldChange change : {FieldChange::Enabled, FieldChange::Visible, FieldChange::Text}) {
        followCommonState(widget, field, change);
    }
}

// A user cannot change a read-only check box or list; it still shows what code puts there.
void setUserInputBlocked(QWidget& widget, bool blocked) {
    // Both settings are needed: mouse clicks pass through to the parent, and with no focus the
    // keyboard cannot reach the widget either.
    widget.setAttribute(Qt::WA_TransparentForMouseEvents, blocked);
    widget.setFocusPolicy(blocked ? Qt::NoFocus : Qt::StrongFocus);
}

// A wheel turned to scroll the page must not change the values it passes over: an editor without the
// focus leaves the event to its parents.
bool leaveWheelToParent(const QWidget& widget, QWheelEvent* event) {
    // Returns true when the event was handed on, and the caller then skips the base class handler.
    if (widget.hasFocus()) return false;
    event->ignore();
    return true;
}

// What a widget does when its field changes: it shows the value (and, where it has its own way, the
// read-only state) itself; enabled, visible and hint it follows as every widget does.
void followField(QWidget& widget, const Field& field, FieldChange change, const std::function<void()>& showValue,
                 const std::function<void()>& showReadOnly) {
    if (change == FieldChange::Value) {
        showValue();
    } else if (change == FieldChange::ReadOnly) {
        showReadOnly();
    } else {
        followCommonState(widget, field, change);
    }
}

// A check box, list or group of buttons shows the read-only state by refusing the user's input.
void followBlockingField(QWidget& widget, const Field& field, FieldChange change,
                         const std::function<void()>& showValue) {
    followField(widget, field, change, showValue, [&widget, &field] { setUserInputBlocked(widget, field.readOnly()); });
}

// Pixels QLineEdit keeps free on either side of its text.
constexpr int kLineEditTextMargin = 2;

}  // namespace

// ---------------------------------------------------------------------------------------------

FloatEdit::FloatEdit(FloatField& field, QWidget* parent) : QLineEdit(parent), field_(field) {
    // Partial input must stay typeable ("-", "1.", ","); the field decides on commit.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(\s*[-+]?\d*([.,]\d*)?\s*)")), this));
    // The limit is on typing only (keyPressEvent): a value from the game or a file is shown whole.
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The order matters: showFieldText runs after applyAllCommon, so the tool tip ends up in its
    // wide-number form rather than the plain hint.
    setFocusPolicy(Qt::StrongFocus);
    setReadOnly(field.readOnly());
    applyAllCommon(*this, field);
    showFieldText();
    // editingFinished fires on Enter and on losing focus, which is when typed text is taken.
    connect(this, &QLineEdit::editingFinished, this, &FloatEdit::commit);
    observer_ = ScopedObserver(field, [this](Field&, FieldChange change) { onFieldChange(change); });
}

void FloatEdit::commit() {
    if (isReadOnly()) return;
    const std::string typed = text().toStdString();
    // Leaving a field whose text was never changed sets nothing in the field.
    if (typed != field_.text()) field_.setText(typed);
    // Rounding may leave the value as it was, which tells no observer: show it here.
    const QSignalBlocker block(this);
    // If the field refused or reformatted the typed text, this puts the field's own text back in
    // its place.
    showFieldText();
}

void FloatEdit::showFieldText() {
    setText(toQt(field_.text()));
    // setText leaves the cursor behind the last digit, which scrolls a long number to its tail.
    if (!hasFocus()) setCursorPosition(0);
    updateToolTip();
}

void FloatEdit::paceDisplay() {
    // Calling this again does nothing; the DisplayPace is a child of this widget, so Qt deletes it
    // with the widget.
    if (pace_ != nullptr) return;
    pace_ = new DisplayPace(
        [this] {
            const QSignalBlocker block(this);
            // Skipped while takeTypedText is writing, so text the user is still typing is not
            // replaced.
            if (!keepTyping_) showFieldText();
        },
        this);
}

bool FloatEdit::textFits() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    // Compares the pixel width of the whole text with the style's contents rectangle, less the
    // text margins and the line edit's own padding on both sides.
    return fontMetrics().horizontalAdvance(text()) <= contents.width() - 2 * kLineEditTextMargin;
}

void FloatEdit::updateToolTip() {
    QString tip = toQtLines(field_.hint());
    // A text that fits leaves the hint alone; a text that is too wide is put first. With hint
    // "Gravity" and an overlong "123456.789" the tip becomes "123456.789", a blank line, then
    // "Gravity"; with no hint it is the text alone.
    if (!textFits()) tip = tip.isEmpty() ? text() : text() + QStringLiteral("\n\n") + tip;
    // The tip is set only when it differs, because this runs on every resize and every change of
    // the shown text.
    if (toolTip() != tip) setToolTip(tip);
}

void FloatEdit::focusOutEvent(QFocusEvent* event) {
    // Editing ends here: the number scrolls back to its first digit, and the tip catches up with
    // the final text.
    QLineEdit::focusOutEvent(event);
    setCursorPosition(0);
    updateToolTip();
}

void FloatEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    updateToolTip();
}

int FloatEdit::characterLimit() const {
    const int digits = field_.maxLength();
    // Zero or a negative maximum length means no limit, which keyPressEvent reads as "limit > 0"
    // being false.
    if (digits <= 0) return 0;
    // The field's limit counts the digits before the point; every value of the range at the field's
    // decimals must still go in whole ("9.81" in gravity, "1800.5" in displacement).
    const int decimals = field_.displayDecimals();
    // Example: 4 digits and 1 decimal give 4 + 1 + 1 = 6 characters, and one more for a sign when
    // the minimum is missing or negative; a bound whose formatted text is longer raises the limit
    // to that length.
    int limit = digits + (decimals > 0 ? decimals + 1 : 0);
    // A missing minimum counts as allowing negatives.
    if (!field_.minimum() || *field_.minimum() < 0.0) ++limit;  // a sign
    for (const auto& bound : {field_.minimum(), field_.maximum()}) {
        if (bound) limit = std::max(limit, static_cast<int>(formatFixed(*bound, decimals).size()));
    }
    return limit;
}

void FloatEdit::refuse(const QString& why) {
    refusal_ = why;
    // The tip appears under the field's bottom-left corner, stays while the pointer is over the
    // field, and lasts 4000 ms.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this, rect(), 4000);
}

void FloatEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Only printable keys without Ctrl are checked, so navigation, deletion and shortcuts such as
    // Ctrl+C always reach QLineEdit.
    if (!isReadOnly() && !typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        QString after = text();
        const int from = hasSelectedText() ? selectionStart() : cursorPosition();
        // Builds the text this key would leave: it replaces the selection, or inserts at the
        // cursor when the selection is empty (size 0).
        after.replace(from, selectedText().size(), typed);
        int position = from + static_cast<int>(typed.size());
        // The same validator QLineEdit uses judges the result. For "12" followed by "e", "12e" is
        // Invalid and the key is refused with a reason.
        if (validator()->validate(after, position) == QValidator::Invalid) {
            // Said, not dropped in silence: "1e5" would otherwise become 15.
            refuse(QStringLiteral("\"%1\" cannot go in a number: type digits, one decimal point and a sign in front.")
                       .arg(typed));
            event->ignore();
            return;
        }
        const int limit = characterLimit();
        // Surrounding spaces are trimmed before counting. With a limit of 6 and "-123.4" already
        // shown, typing "5" makes 7 characters and is refused.
        if (limit > 0 && after.trimmed().size() > limit) {
            refuse(QStringLiteral("At most %1 characters go in this field.").arg(limit));
            event->ignore();
            return;
        }
    }
    // Any key that gets through clears the last reason, so refusal() only ever describes the
    // latest key.
    refusal_.clear();
    QLineEdit::keyPressEvent(event);
}

void FloatEdit::takeTypedText() {
    if (isReadOnly()) return;
    const std::string typed = text().toStdString();
    if (typed == field_.text()) return;
    // The field's observer runs synchronously inside setText; the flag tells onFieldChange not to
    // overwrite the text while the user is typing it.
    keepTyping_ = true;
    field_.setText(typed);
    keepTyping_ = false;
}

void FloatEdit::onFieldChange(FieldChange change) {
    const QSignalBlocker block(this);
    switch (change) {
        case FieldChange::Value:
            // A paced field only asks for a later redraw; any other field shows at once unless the
            // change came from takeTypedText.
            if (pace_ != nullptr) {
                pace_->request();
            } else if (!keepTyping_) {
                showFieldText();
            }
            break;
        case FieldChange::Range:
            if (!keepTyping_) showFieldText();
            break;
        case FieldChange::ReadOnly:
            setReadOnly(field_.readOnly());
            break;
        case FieldChange::Text:
            // A new hint rebuilds the tip with the wide-number logic instead of the plain hint
            // that followCommonState would set.
            updateToolTip();
            break;
        default:
            followCommonState(*this, field_, change);
    }
}

// ---------------------------------------------------------------------------------------------

IntSpin::IntSpin(IntField& field, QWidget* parent) : QSpinBox(parent), field_(field) {
    // Not Qt::WheelFocus: a wheel passing over the field must not take the focus and then the value.
    setFocusPolicy(Qt::StrongFocus);
    // Without keyboard tracking, valueChanged fires on Enter or loss of focus rather than at each
    // typed digit.
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The arrows and keys move the value by the field's own step.
    setSingleStep(field.step());
    if (field.maxLength() > 0) {
        // Every value of the range goes in whole, a negative one with its sign.
        int limit = field.maxLength();
        for (const auto& bound : {field.minimum(), field.maximum()}) {
            // std::to_string includes the minus sign, so with maxLength 3 and a minimum of -1000
            // the limit becomes 5.
            if (bound) limit = std::max(limit, static_cast<int>(std::to_string(*bound).size()));
        }
        lineEdit()->setMaxLength(limit);
    }
    // The range is set before the value, because QSpinBox's default range of 0 to 99 would clamp
    // any larger value.
    applyRange();
    setValue(field.value());
    setReadOnly(field.readOnly());
    applyAllCommon(*this, field);
    connect(this, &QSpinBox::valueChanged, this, [this](int value) {
        field_.setValue(value);
        // The field may clamp or refuse the value; the box then shows what the field kept, with
        // signals blocked so this does not loop.
        if (field_.value() != value) {
            const QSignalBlocker block(this);
            setValue(field_.value());
        }
    });
    observer_ = ScopedObserver(field, [this](Field&, FieldChange change) { onFieldChange(change); });
}

void IntSpin::applyRange() {
    const QSignalBlocker block(this);
    // A lower bound of 0 does not clamp what the field holds, so the box must be able to show it.
    const auto& low = field_.minimum();
    // A lower bound of 0 is widened to INT_MIN, so a value of -5 coming from a file still shows as
    // -5 instead of being clamped to 0.
    const int lowest = (low && *low != 0) ? *low : std::numeric_limits<int>::min();
    setRange(lowest, field_.maximum().value_or(std::numeric_limits<int>::max()));
    // setRange may have clamped the shown value, so the field's value is shown again.
    setValue(field_.value());
}

void IntSpin::stepBy(int steps) {
    // The arithmetic is done in 64 bits, so stepping down near INT_MIN cannot overflow an int.
    const std::int64_t target =
        static_cast<std::int64_t>(value()) + static_cast<std::int64_t>(steps) * singleStep();
    const int shownLow = field_.minimum().value_or(std::numeric_limits<int>::min());
    // This uses the field's real minimum, including 0. With minimum 0, step 5 and value 3, one
    // step down lands on 0. From -5 the step does nothing, and upward steps always go to QSpinBox.
    if (steps < 0 && target < shownLow) {
        if (value() > shownLow) setValue(shownLow);
        return;
    }
    QSpinBox::stepBy(steps);
}

void IntSpin::wheelEvent(QWheelEvent* event) {
    if (!leaveWheelToParent(*this, event)) QSpinBox::wheelEvent(event);
}

void IntSpin::onFieldChange(FieldChange change) {
    const QSignalBlocker block(this);
    // A range change is handled first, since applyRange also shows the value again.
    if (change == FieldChange::Range) {
        applyRange();
        return;
    }
    if (change == FieldChange::Value && pace_ != nullptr) {
        pace_->request();
        return;
    }
    followField(*this, field_, change, [this] { setValue(field_.value()); }, [this] { setReadOnly(field_.readOnly()); });
}

void IntSpin::paceDisplay() {
    if (pace_ != nullptr) return;
    pace_ = new DisplayPace(
        [this] {
            const QSignalBlocker block(this);
            setValue(field_.value());
        },
        this);
}

// ---------------------------------------------------------------------------------------------

ChoiceCombo::ChoiceCombo(ChoiceField& field, QWidget* parent) : QComboBox(parent), field_(field) {
    // Items are added before the connection exists, so the index changes during setup cannot reach
    // the field.
    for (const std::string& item : field.items()) addItem(toQt(item));
    setCurrentIndex(field.index());
    setUserInputBlocked(*this, field.readOnly());
    applyAllCommon(*this, field);
    // `activated` comes only from the user, so code that sets the index never runs the action.
    connect(this, &QComboBox::activated, this, [this](int index) { field_.userSelect(index); });
    observer_ = ScopedObserver(field, [this](Field&, FieldChange change) { onFieldChange(change); });
}

void ChoiceCombo::wheelEvent(QWheelEvent* event) {
    if (!leaveWheelToParent(*this, event)) QComboBox::wheelEvent(event);
}

void ChoiceCombo::onFieldChange(FieldChange change) {
    const QSignalBlocker block(this);
    // The shown value is the field's index.
    followBlockingField(*this, field_, change, [this] { setCurrentIndex(field_.index()); });
}

// ---------------------------------------------------------------------------------------------

RadioChoice::RadioChoice(ChoiceField& field, QWidget* parent, int columns)
    : QGroupBox(toQt(field.caption()), parent), field_(field), buttons_(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(1);
    // Ceiling division, with the column count held at 1 or more. For 5 items in 2 columns,
    // perColumn is 3: items 0–2 fill column 0, and items 3–4 fill rows 0–1 of column 1.
    const int perColumn = (field.count() + std::max(columns, 1) - 1) / std::max(columns, 1);
    for (int i = 0; i < field.count(); ++i) {
        auto* button = new QRadioButton(toQt(field.items()[static_cast<std::size_t>(i)]), this);
        button->setObjectName(toQt(field.name()) + QString::number(i));
        // The button's id is its item index, so idClicked hands userSelect the index directly.
        buttons_->addButton(button, i);
        grid->addWidget(button, perColumn > 0 ? i % perColumn : i, perColumn > 0 ? i / perColumn : 0);
    }
    showIndex();
    setUserInputBlocked(*this, field.readOnly());
    applyAllCommon(*this, field);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int index) { field_.userSelect(index); });
    observer_ = ScopedObserver(field, [this](Field&, FieldChange change) { onFieldChange(change); });
}

void RadioChoice::showIndex() {
    const QSignalBlocker block(buttons_);
    // An index with no button, such as one out of range, returns null here and falls through to
    // clearing every button.
    if (QAbstractButton* button = buttons_->button(field_.index())) {
        button->setChecked(true);
        return;
    }
    // No selection: an exclusive group cannot uncheck its last button without this.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) button->setChecked(false);
    buttons_->setExclusive(true);
}

void RadioChoice::onFieldChange(FieldChange change) {
    // No blocker is needed on the box, because showIndex blocks the button group, which is what
    // emits idClicked.
    followBlockingField(*this, field_, change, [this] { showIndex(); });
}

// ---------------------------------------------------------------------------------------------

FieldCheckBox::FieldCheckBox(CheckField& field, QWidget* parent)
    : QCheckBox(toQt(field.caption()), parent), field_(field) {
    setChecked(field.checked());
    setUserInputBlocked(*this, field.readOnly());
    applyAllCommon(*this, field);
    // `clicked` comes only from the user; the field then runs the click action.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        // clicked carries the new state; if the field refuses it, the box goes back to the field's
        // state.
        field_.setChecked(checked);
        if (field_.checked() != checked) {
            const QSignalBlocker block(this);
            setChecked(field_.checked());
        }
    });
    observer_ = ScopedObserver(field, [this](Field&, FieldChange change) { onFieldChange(change); });
}

void FieldCheckBox::onFieldChange(FieldChange change) {
    const QSignalBlocker block(this);
    // A Text change updates both the caption (here) and the hint tip (through
    // followBlockingField).
    if (change == FieldChange::Text) setText(toQt(field_.caption()));
    followBlockingField(*this, field_, change, [this] { setChecked(field_.checked()); });
}

// ---------------------------------------------------------------------------------------------

ColourPanel::ColourPanel(ColourField& field, QWidget* parent) : QFrame(parent), field_(field) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // With auto-fill on, the palette's Window colour set in showColour fills the panel.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    // Taking the focus lets keyPressEvent open the picker from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
    showColour();
    applyAllCommon(*this, field);
    observer_ = ScopedObserver(field, [this](Field&, FieldChange change) { onFieldChange(change); });
}

QColor ColourPanel::shownColour() const {
    const ColourValue colour = field_.colour();
    return {colourRed(colour), colourGreen(colour), colourBlue(colour)};
}

void ColourPanel::showColour() {
    QPalette shades = palette();
    shades.setColor(QPalette::Window, shownColour());
    setPalette(shades);
    update();
}

void ColourPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Like a button, a release outside the panel cancels the click, and read-only fields ignore
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !field_.readOnly()) {
        field_.userClick();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void ColourPanel::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && !field_.readOnly()) {
        field_.userClick();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ColourPanel::onFieldChange(FieldChange change) {
    // Read-only needs nothing shown here: it is checked when the user clicks.
    followField(*this, field_, change, [this] { showColour(); }, [] {});
}

// ---------------------------------------------------------------------------------------------

Led::Led(QWidget* parent, QColor litColour) : QWidget(parent), litColour_(litColour) {
    setFixedSize(13, 13);
}

void Led::setLit(bool lit) {
    // A repaint happens only when the state really changes.
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

void Led::setLitColour(const QColor& colour) {
    if (colour == litColour_) return;
    litColour_ = colour;
    // A dark lamp looks the same in any lit colour, so it needs no repaint.
    if (lit_) update();
}

void Led::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1 px inset keeps the 1 px outline inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0);
    const QColor face = lit_ ? litColour_ : QColor(128, 128, 128);
    // The highlight sits up and to the left by a fifth of the disc, and the gradient radius is the
    // width divided by 1.6.
    QRadialGradient shine(disc.center() - QPointF(disc.width() / 5, disc.height() / 5), disc.width() / 1.6);
    // A lit lamp gets a stronger highlight (160%) than the grey unlit one (130%).
    shine.setColorAt(0.0, face.lighter(lit_ ? 160 : 130));
    shine.setColorAt(1.0, face.darker(lit_ ? 110 : 120));
    painter.setBrush(shine);
    painter.setPen(QPen(QColor(64, 64, 64), 1.0));
    painter.drawEllipse(disc);
}

FieldLed::FieldLed(LampField& field, QWidget* parent) : Led(parent), field_(field) {
    setLit(field.lit());
    applyAllCommon(*this, field);
    // Only the value shows on the lamp; it takes no user input, so read-only has nothing to
    // change.
    observer_ = ScopedObserver(field, [this](Field&, FieldChange change) {
        followField(*this, field_, change, [this] { setLit(field_.lit()); }, [] {});
    });
}

// ---------------------------------------------------------------------------------------------

QWidget* makeFieldWidget(Field& field, QWidget* parent) {
    // Each case dereferences as<>() for the kind that field.kind() reports.
    switch (field.kind()) {
        case FieldKind::Float:
            return new FloatEdit(*field.as<FloatField>(), parent);
        case FieldKind::Integer:
            return new IntSpin(*field.as<IntField>(), parent);
        case FieldKind::Check:
            return new FieldCheckBox(*field.as<CheckField>(), parent);
        case FieldKind::Choice: {
            ChoiceField& choice = *field.as<ChoiceField>();
            // Radio groups made here use the default single column.
            if (choice.style() == ChoiceStyle::Radio) return new RadioChoice(choice, parent);
            return new ChoiceCombo(choice, parent);
        }
        case FieldKind::Colour:
            return new ColourPanel(*field.as<ColourField>(), parent);
        case FieldKind::Lamp:
            return new FieldLed(*field.as<LampField>(), parent);
    }
    // Reached only for a kind value outside the cases above.
    return nullptr;
}

}  // namespace gw
