/*
 * Builds the car-type tab: a grid of per-car-type editors in a sideways-scrolling box that snaps
 * to whole columns, and beside it the tweak, repair, teleport and code-page groups and the
 * page-wide buttons. Every editor is bound by name to a field in the model's field sets, and a
 * missing name throws logic_error while the page is built. Grid rows are placed by absolute
 * geometry from rowTop_ and rowPitch_, which createCarTypeGroup derives from the font and
 * placePan07 reuses later. Observers and an event filter keep the 0.7 cover panel, the
 * steering-lock colour and the scroll box's width current.
 */
#include "ui/car_type_page.h"

#include "ui/dark_palette.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "ui/apply_on_start_dialog.h"
#include "ui/field_widgets.h"
#include "ui/page_buttons.h"

namespace gw {
namespace {

// Rows of one car-type column, top to bottom; the first six exist in the 0.6 releases only.
constexpr std::array<std::string_view, 14> kCarTypeRows = {
    "cbDrivetrain", "seGearsMin", "seGearsMax", "seCylMin",  "seCylMax", "veTurbo",      "seCCMin",
    "seCCMax",      "seIdle",     "veTorque",   "vePower",   "veWeight", "veResistance", "veInertia"};
// Matches the first six names of kCarTypeRows; placePan07 makes the cover panel this many rows
// tall.
constexpr int kFamily06Rows = 6;
// Least height in pixels of an editor; the grid raises it when the font's line is taller, while
// the tweak editors use it as it is.
constexpr int kEditorHeight = 20;

// Each entry goes to makeActionButton, which ties the button to its UiAction on the model; this
// order is the order the buttons stack beside the grid.
constexpr std::array<ButtonEntry, 7> kCarTypeButtons = {{
    {"sbReadCT", "Read values", "Populate CarType settings with current values", UiAction::ReadCarTypes},
    {"sbWriteCT", "Write values!", "Write CarType values to LFS. \r\n\r\nLet's rock!", UiAction::WriteCarTypes},
    {"sbLoadDefault", "Load default", "Populate CarType settings with LFS defaults",
     UiAction::LoadCarTypeDefaults},
    {"sbLoadCT", "Load from file", "Load CarType values from file", UiAction::LoadCarTypesFromFile},
    {"sbSaveCT", "Save to file", "Save CarType values to file", UiAction::SaveCarTypesToFile},
    {"sbQuickLoadCT", "Quick Load", "Load CarType values from quickload slot", UiAction::QuickLoadCarTypes},
    {"sbQuickSaveCT", "Quick Save", "Save CarType values to quickload slot", UiAction::QuickSaveCarTypes},
}};

constexpr ButtonEntry kSetMaxLockButton = {
    "sbSetMaxLock", "Set!", "Sets max steering angle to specified value. Use only on track.",
    UiAction::SetMaxSteeringLock};

constexpr std::array<ButtonEntry, 2> kTeleportButtons = {{
    {"sbTeleportLoad", "Load", "Load positions from file", UiAction::LoadPositionsFile},
    {"sbTeleportSave", "Save", "Save positions to file", UiAction::SavePositionsFile},
}};

// These sit side by side in one row of the right-hand column, above the undo and apply-on-start
// row.
constexpr std::array<ButtonEntry, 3> kAllPagesButtons = {{
    {"sbLoadAll", "Load ALL", "Load ALL values (pages) from file", UiAction::LoadAll},
    {"sbSaveAll", "Save ALL", "Save ALL values (pages) to file", UiAction::SaveAll},
    {"sbWriteAll", "Write ALL", "Write to LFS every page that holds values not written yet (its tab is marked *)",
     UiAction::WriteAll},
}};

constexpr ButtonEntry kUndoButton = {"sbUndo", "Undo last write",
                                     "Put back what the last write to LFS replaced (Ctrl+Z)", UiAction::UndoLastWrite};

constexpr std::string_view kHotkeyHelp =
    "Global hotkeys:\r\nNumeric Multiply ( * ) toggles tyre temperature freezing, \r\nSubtract ( - ) cools "
    "tires, Add ( + ) warms them.\r\nNumpad Decimal ( , ) repairs clutch, struts / dampers.";
constexpr std::string_view kTeleportHelp =
    "Press Alt+[1-9] (numeric keypad) to save current position and Ctrl+[1-9] to load it.";

// Car-type fields are named by row prefix plus column number: prefix "seIdle" with index 3 looks
// up "seIdle3". A name that isn't found throws, so the page is never built with an unbound editor.
Field& carTypeField(WindowModel& model, std::string_view prefix, std::size_t index) {
    const std::string name = std::string(prefix) + std::to_string(index);
    Field* field = model.fields().carTypes.find(name);
    if (field == nullptr) throw std::logic_error("car-type field missing: " + name);
    return *field;
}

// The same lookup in the tweak set, which likewise throws when the name is absent.
Field& tweak(WindowModel& model, std::string_view name) {
    Field* field = model.fields().tweaks.find(name);
    if (field == nullptr) throw std::logic_error("tweak field missing: " + std::string(name));
    return *field;
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Narrows a label's font until its widest line fits: the car lists are set in a font the
// user's system chooses, which may run wider than the column.
void fitLabelWidth(QLabel& label, int width) {
    QFont font = label.font();
    const QStringList lines = label.text().split(QLatin1Char('\n'));
    auto widest = [&lines](const QFont& f) {
        const QFontMetrics metrics(f);
        int most = 0;
        for (const QString& line : lines) most = std::max(most, metrics.horizontalAdvance(line));
        return most;
    };
    // Tries SemiCondensed, then Condensed, then shrinks by 0.5 pt per step; at the 5.5 pt floor
    // the loop stops, and a label that still doesn't fit is left at that size.
    if (widest(font) > width) font.setStretch(QFont::SemiCondensed);
    if (widest(font) > width) font.setStretch(QFont::Condensed);
    while (widest(font) > width && font.pointSizeF() > 5.5) font.setPointSizeF(font.pointSizeF() - 0.5);
    label.setFont(font);
}

}  // namespace

// One arrow click moves one column, and every change of the bar's value goes through snap, so the
// view comes to rest on column edges.
ColumnScrollBox::ColumnScrollBox(int pitch, QWidget* parent) : QScrollArea(parent), pitch_(pitch) {
    QScrollBar* bar = horizontalScrollBar();
    bar->setSingleStep(pitch_);
    connect(bar, &QScrollBar::valueChanged, this, &ColumnScrollBox::snap);
}

// Counted in whole columns and never less than one, so even a narrow box pages by at least one
// column.
int ColumnScrollBox::visibleColumns() const { return std::max(1, viewport()->width() / pitch_); }

void ColumnScrollBox::resizeEvent(QResizeEvent* event) {
    // What is left beyond the last whole column stays empty, so no column shows cut at the right.
    const int room = width() - 2 * frameWidth();
    const int columns = std::max(1, room / pitch_);
    // With a pitch of 100 and 350 pixels of room, 3 columns fit and the right margin takes the
    // other 50.
    setViewportMargins(0, 0, std::max(0, room - columns * pitch_), 0);
    QScrollArea::resizeEvent(event);
    QScrollBar* bar = horizontalScrollBar();
    bar->setSingleStep(pitch_);
    // Set after the base resize, so it uses the viewport's new width.
    bar->setPageStep(visibleColumns() * pitch_);
    // A new width can change the bar's maximum and leave its value between two edges, so the value
    // is snapped again.
    snap(bar->value());
}

void ColumnScrollBox::snap(int value) {
    // setValue below fires valueChanged, which calls snap again; the flag returns at once from
    // that nested call.
    if (snapping_) return;
    QScrollBar* bar = horizontalScrollBar();
    // A dragged handle goes to the nearest edge. Anything else (arrows, keys, a field that takes the focus
    // and is scrolled into view) goes on to the next edge in its direction, so what it wanted to show is
    // shown whole.
    int column = value / pitch_;
    const int rest = value % pitch_;
    // With a pitch of 100: dragging to 230 gives rest 30, and 60 < 100 rounds down to 200. Moving
    // right from 200 to 230 goes on to 300. Moving left from 200 to 170 gives column 1, so 100.
    if (rest != 0 && (bar->isSliderDown() ? 2 * rest >= pitch_ : value > lastValue_)) ++column;
    // Clamped to the bar's maximum, so at the far right the view can rest short of a column edge
    // when the content ends there.
    const int target = std::min(column * pitch_, bar->maximum());
    // Recorded before setValue, so the next call judges its direction against where the bar came
    // to rest.
    lastValue_ = target;
    if (target == value) return;
    snapping_ = true;
    bar->setValue(target);
    snapping_ = false;
}

void ColumnScrollBox::wheelEvent(QWheelEvent* event) {
    // The grid scrolls only sideways, so the usual up and down turn of the wheel moves it too.
    const QPoint delta = event->angleDelta();
    // Takes whichever axis turned further, so a tilt wheel and a plain wheel both scroll. The
    // leftover is kept: two events of 60 give 0 notches, then 1 notch (DefaultDeltasPerStep is
    // 120).
    wheelRest_ += std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    const int notches = wheelRest_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    // A positive delta, a turn away from the user, moves one column left per notch; the new value
    // then passes through snap.
    if (notches != 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - notches * pitch_);
    // Accepted even when no whole notch has built up, so the page never scrolls vertically from
    // this wheel.
    event->accept();
}

CarTypePage::CarTypePage(WindowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tabCarType"));
    // Widgets come first, because connectWidgets uses codePage_, pan07_ and steeringLock_, which
    // only createWidgets sets.
    createWidgets();
    connectWidgets();
}

void CarTypePage::createWidgets() {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    page->addWidget(createCarTypeGroup());

    auto* lower = new QHBoxLayout();
    lower->setSpacing(6);
    QWidget* tweaks = createTweaksGroup();
    // The tweaks group keeps its own width, and the middle column, with stretch 1, takes the rest
    // of the row.
    tweaks->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    lower->addWidget(tweaks, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout();
    middle->addWidget(createRepairGroup());
    auto* hotkeys = new QLabel(toQtLines(kHotkeyHelp), this);
    hotkeys->setObjectName(QStringLiteral("lHotkeys"));
    hotkeys->setWordWrap(true);
    middle->addWidget(hotkeys);
    middle->addStretch(1);
    lower->addLayout(middle, 1);

    auto* right = new QVBoxLayout();
    right->addWidget(createTeleportGroup());
    right->addWidget(createCodePageGroup());
    right->addStretch(1);
    auto* allPages = new QHBoxLayout();
    for (const ButtonEntry& entry : kAllPagesButtons) allPages->addWidget(makeActionButton(entry, model_, this));
    right->addLayout(allPages);
    auto* journal = new QHBoxLayout();
    journal->addWidget(makeActionButton(kUndoButton, model_, this));
    auto* applyOnStart = new QPushButton(QStringLiteral("Apply on start..."), this);
    applyOnStart->setObjectName(QStringLiteral("sbApplyOnStart"));
    applyOnStart->setToolTip(QStringLiteral("Value files written into LFS each time it starts"));
    // The dialog runs modally from here and changes the model only when it is closed with OK.
    connect(applyOnStart, &QPushButton::clicked, this, [this] { ApplyOnStartDialog::edit(model_, this); });
    journal->addWidget(applyOnStart);
    right->addLayout(journal);
    lower->addLayout(right);

    page->addLayout(lower, 1);
}

QWidget* CarTypePage::createCarTypeGroup() {
    auto* group = new QGroupBox(QStringLiteral("Car Type editor"), this);
    group->setObjectName(QStringLiteral("gbCarType"));

    // Rows are as tight as the editors allow and at least as tall as a line of text, so captions and
    // columns stay level whatever font the system substitutes.
    const int editorHeight = std::max(kEditorHeight, QFontMetrics(group->font()).height() + 6);
    rowPitch_ = editorHeight + 1;
    const QFontMetrics metrics(group->font());
    // The band above the first row holds the column captions, with room for three text lines plus
    // 6 pixels. Every row's top is counted from here.
    rowTop_ = metrics.lineSpacing() * 3 + 6;
    // Example: an editor height of 20 gives a pitch of 21; with a line spacing of 16, rowTop_ is
    // 54 and the content is 54 + 21 × 14 = 348 pixels tall.
    const int contentHeight = rowTop_ + rowPitch_ * static_cast<int>(kCarTypeRows.size());

    auto* captions = new QWidget(group);
    captions->setObjectName(QStringLiteral("pCarTypeCaptions"));
    int captionWidth = 0;
    for (std::size_t row = 0; row < kCarTypeRows.size(); ++row) {
        // Captions come from column 0's fields; every column uses the same row order, so one
        // caption serves each row.
        Field& first = carTypeField(model_, kCarTypeRows[row], 0);
        auto* label = captionLabel(toQt(first.caption()), captions);
        // Each label gets 200 pixels at first; the caption panel is then narrowed to the widest
        // text plus 6.
        label->setGeometry(0, rowTop_ + static_cast<int>(row) * rowPitch_, 200, editorHeight);
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(label->text()) + 6);
    }
    captions->setFixedSize(captionWidth, contentHeight);

    // The room the layout gives the grid; the scroll box in it is only as wide as the whole columns that
    // fit (fitScrollBox), so its scroll bar ends where the last shown column does.
    gridRoom_ = new QWidget(group);
    gridRoom_->setObjectName(QStringLiteral("pCarTypeGrid"));
    // At least one column wide, so fitScrollBox always has room for one column.
    gridRoom_->setMinimumWidth(kColumnPitch);
    // The page's event filter sees gridRoom_ resize and refits the scroll box to whole columns.
    gridRoom_->installEventFilter(this);
    scrollBox_ = new ColumnScrollBox(kColumnPitch, gridRoom_);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
    scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollBox_->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget below makes the scroll area take it over.
    auto* columns = new QWidget();
    columns->setObjectName(QStringLiteral("ScrollBoxContent"));
    const int pitch = kColumnPitch;
    // Each editor leaves 3 pixels free on both sides of its column: it is placed at left + 3 and
    // is pitch - 6 wide.
    const int editorWidth = pitch - 6;
    for (std::size_t i = 0; i < kCarTypeCount; ++i) {
        const int left = static_cast<int>(i) * pitch;
        auto* label = new QLabel(toQtLines(kCarTypeLabelCaptions[i]), columns);
        label->setObjectName(QStringLiteral("lCT%1").arg(i));
        label->setToolTip(QStringLiteral("CarType %1").arg(i));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        fitLabelWidth(*label, pitch - 2);
        label->setGeometry(left, 0, pitch, rowTop_ - 3);
        for (std::size_t row = 0; row < kCarTypeRows.size(); ++row) {
            QWidget* editor = makeFieldWidget(carTypeField(model_, kCarTypeRows[row], i), columns);
            editor->setGeometry(left + 3, rowTop_ + static_cast<int>(row) * rowPitch_, editorWidth, editorHeight);
        }
    }
    columns->setFixedSize(pitch * static_cast<int>(kCarTypeCount), contentHeight);
    scrollBox_->setWidget(columns);
    // The vertical bar is off, so the box is made exactly as tall as the content plus the
    // horizontal bar.
    scrollBox_->setFixedHeight(contentHeight + scrollBox_->horizontalScrollBar()->sizeHint().height());
    gridRoom_->setFixedHeight(scrollBox_->height());
    // The grid starts at the first car type.
    scrollBox_->horizontalScrollBar()->setValue(0);

    // A child of the viewport rather than of the scrolled content, so it stays in place while the
    // columns move under it and covers the same rows whatever is scrolled into view.
    pan07_ = new QFrame(scrollBox_->viewport());
    pan07_->setObjectName(QStringLiteral("pan07"));
    pan07_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pan07_->setAutoFillBackground(true);
    auto* pan07Layout = new QVBoxLayout(pan07_);
    auto* pan07Caption = new QLabel(QStringLiteral("Not used in LFS 0.7"), pan07_);
    pan07Caption->setAlignment(Qt::AlignCenter);
    QFont bold = pan07Caption->font();
    bold.setBold(true);
    pan07Caption->setFont(bold);
    pan07Layout->addWidget(pan07Caption);
    // A viewport resize reaches eventFilter, which stretches the panel to the new width.
    scrollBox_->viewport()->installEventFilter(this);

    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(3);
    // This spacing of rowTop_ puts the first button level with the first editor row.
    buttons->addSpacing(rowTop_);
    for (const ButtonEntry& entry : kCarTypeButtons) buttons->addWidget(makeActionButton(entry, model_, group));
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    auto* captionColumn = new QVBoxLayout();
    captionColumn->addWidget(captions);
    captionColumn->addStretch(1);
    layout->addLayout(captionColumn);
    layout->addWidget(gridRoom_, 1, Qt::AlignTop);
    layout->addLayout(buttons);
    return group;
}

QWidget* CarTypePage::createTweaksGroup() {
    TweakFields& tweaks = model_.fields().tweaks;
    auto* group = new QGroupBox(toQt(tweaks.gbTweaks.caption()), this);
    group->setObjectName(toQt(tweaks.gbTweaks.name()));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(4);
    int row = 0;
    auto addCheck = [&](std::string_view name) {
        // A lone check box spans all four grid columns.
        grid->addWidget(makeFieldWidget(tweak(model_, name), group), row++, 0, 1, 4);
    };
    // A check box with its value editor and an optional unit behind it on the same row.
    auto addCheckWithValue = [&](std::string_view check, std::string_view value, int editorWidth, int span) {
        grid->addWidget(makeFieldWidget(tweak(model_, check), group), row, 0, 1, 2);
        Field& valueField = tweak(model_, value);
        QWidget* editor = makeFieldWidget(valueField, group);
        editor->setFixedSize(editorWidth, kEditorHeight);
        grid->addWidget(editor, row, 2, 1, span);
        if (!valueField.unit().empty()) grid->addWidget(new QLabel(toQt(valueField.unit()), group), row, 3);
        ++row;
    };
    for (std::string_view name : {"cSlickmod", "cEnableABS", "cEnableTC", "cLayoutEditorMaxObjects", "cIgnition",
                                  "cAutoPit"}) {
        addCheck(name);
    }
    addCheckWithValue("cOverwritePit", "vePitLimit", 70, 1);
    addCheckWithValue("cDrivetrain", "cbDrivetrain", 100, 2);
    addCheck("cSteeringLock");

    Field& lock = tweaks.veSteeringLock;
    // A field with no caption of its own is labelled "Maximum Lock:".
    grid->addWidget(new QLabel(toQt(lock.caption().empty() ? std::string("Maximum Lock:") : lock.caption()), group),
                    row, 0, Qt::AlignRight);
    steeringLock_ = makeFieldWidget(lock, group);
    steeringLock_->setFixedSize(70, kEditorHeight);
    grid->addWidget(steeringLock_, row, 2);
    QPushButton* setLock = makeActionButton(kSetMaxLockButton, model_, group);
    setLock->setFixedHeight(kEditorHeight + 2);
    grid->addWidget(setLock, row, 3);
    ++row;
    addCheckWithValue("cVTEC", "seVTEC", 70, 1);
    // Column 1 takes the spare width, which keeps the editors and buttons in columns 2 and 3 lined
    // up at the right.
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* CarTypePage::createRepairGroup() {
    TweakFields& tweaks = model_.fields().tweaks;
    auto* group = new QGroupBox(toQt(tweaks.gbAutoRepair.caption()), this);
    group->setObjectName(toQt(tweaks.gbAutoRepair.name()));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(6, 2, 6, 4);
    column->setSpacing(0);
    // Every field of the repair group gets a widget, in the order the group lists them.
    for (Field* field : tweaks.gbAutoRepair.fields()) column->addWidget(makeFieldWidget(*field, group));
    return group;
}

QWidget* CarTypePage::createTeleportGroup() {
    auto* group = new QGroupBox(QStringLiteral("Car positioner / Teleport mod"), this);
    group->setObjectName(QStringLiteral("gbTeleport"));
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(6, 2, 6, 4);
    column->setSpacing(3);

    // Lamps and their numbers on one grid, so each number sits under its lamp in any font.
    auto* slotGrid = new QGridLayout();
    slotGrid->setHorizontalSpacing(8);
    slotGrid->setVerticalSpacing(0);
    for (std::size_t i = 0; i < kPositionSlotCount; ++i) {
        // Slot index i is labelled and named i + 1, as the Alt/Ctrl+1–9 keys in the help text
        // number them.
        auto* lamp = new FieldLed(model_.positionLamp(i), group);
        lamp->setObjectName(QStringLiteral("JvLED%1").arg(i + 1));
        slotGrid->addWidget(lamp, 0, static_cast<int>(i), Qt::AlignHCenter);
        auto* number = new QLabel(QString::number(i + 1), group);
        number->setAlignment(Qt::AlignHCenter);
        slotGrid->addWidget(number, 1, static_cast<int>(i), Qt::AlignHCenter);
    }
    column->addLayout(slotGrid);

    auto* help = new QLabel(toQtLines(kTeleportHelp), group);
    help->setObjectName(QStringLiteral("lTeleportHelp"));
    help->setWordWrap(true);
    column->addWidget(help);

    auto* buttons = new QHBoxLayout();
    for (const ButtonEntry& entry : kTeleportButtons) buttons->addWidget(makeActionButton(entry, model_, group));
    column->addLayout(buttons);
    // The same fixed width as the code-page group below it, so the right-hand column lines up.
    group->setFixedWidth(225);
    return group;
}

QWidget* CarTypePage::createCodePageGroup() {
    auto* group = new QGroupBox(QStringLiteral("Code page of the game's texts"), this);
    group->setObjectName(QStringLiteral("gbGameTexts"));
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(6, 2, 6, 4);
    codePage_ = new QComboBox(group);
    codePage_->setObjectName(QStringLiteral("cbCodePage"));
    // StrongFocus lets the box take focus by click or tab, and the wheel filter in eventFilter
    // depends on that focus.
    codePage_->setFocusPolicy(Qt::StrongFocus);
    codePage_->installEventFilter(this);
    for (const CodePageInfo& info : codePages()) {
        // Each item stores its code page number as data; the activated handler reads it back and
        // parses it.
        codePage_->addItem(toQt(codePageTitle(info.codePage)), codePageNumber(info.codePage));
    }
    // findData gives -1 when the model's code page is not among the items, which leaves the box
    // showing no choice.
    codePage_->setCurrentIndex(codePage_->findData(codePageNumber(model_.codePage())));
    const QString hint = QStringLiteral(
        "The code page in which the game keeps the driver's name, plates and messages:\n"
        "that of the Windows system the game runs on (Western for most of Europe and America).");
    group->setToolTip(hint);
    row->addWidget(codePage_, 1);
    group->setFixedWidth(225);
    return group;
}

void CarTypePage::connectWidgets() {
    // activated fires only on a choice the user makes, so setting the current index above doesn't
    // write back to the model. A value that doesn't parse leaves the model's code page unchanged.
    connect(codePage_, &QComboBox::activated, this, [this](int index) {
        if (const auto codePage = parseCodePage(codePage_->itemData(index).toString().toStdString())) {
            model_.setCodePage(*codePage);
        }
    });
    // `pan07` shows exactly while the 0.6-only fields are switched off for a 0.7 release.
    familyObserver_ = ScopedObserver(model_.fields().carTypes.cbDrivetrain[0], [this](Field&, FieldChange change) {
        if (change == FieldChange::Enabled) followFamily();
    });
    // Run once directly, so the panel matches the current state before any change arrives.
    followFamily();
    steeringLockObserver_ = ScopedObserver(model_.fields().tweaks.veSteeringLock, [this](Field&, FieldChange change) {
        if (change == FieldChange::Value) showSteeringLockWarning();
    });
    showSteeringLockWarning();
}

void CarTypePage::followFamily() {
    // The panel is hidden while that field is enabled, so it shows only when the 0.6 rows are
    // switched off.
    pan07_->setHidden(model_.fields().carTypes.cbDrivetrain[0].enabled());
    placePan07();
}

void CarTypePage::showSteeringLockWarning() {
    // A value above kSteeringLockWarning turns the editor's text to the failure colour; anything
    // else restores the page's normal text colour.
    const bool warn = model_.fields().tweaks.veSteeringLock.value() > TweakFields::kSteeringLockWarning;
    QPalette shades = steeringLock_->palette();
    shades.setColor(QPalette::Text, warn ? failureColour(palette()) : palette().color(QPalette::Text));
    steeringLock_->setPalette(shades);
}

void CarTypePage::placePan07() {
    const QWidget* viewport = scrollBox_->viewport();
    // Starts one pixel above the first row and is one pixel taller than six rows: with rowTop_ 54
    // and pitch 21 it spans y 53 to 180.
    pan07_->setGeometry(0, rowTop_ - 1, viewport->width(), rowPitch_ * kFamily06Rows + 1);
    // Raised so it stays above the scrolled content, which is another child of the viewport.
    pan07_->raise();
}

void CarTypePage::fitScrollBox() {
    const int frame = 2 * scrollBox_->frameWidth();
    // With a pitch of 100 and no frame, 520 pixels of room fit 5 columns, so the box is 500 wide
    // and its bar ends under the fifth column.
    const int columns = std::max(1, (gridRoom_->width() - frame) / kColumnPitch);
    scrollBox_->setGeometry(0, 0, columns * kColumnPitch + frame, gridRoom_->height());
}

bool CarTypePage::eventFilter(QObject* watched, QEvent* event) {
    // Like the field lists: the wheel changes the choice only once the list has the focus.
    if (watched == codePage_ && event->type() == QEvent::Wheel && !codePage_->hasFocus()) {
        // The combo box never receives this wheel turn, and the event is left unaccepted.
        event->ignore();
        return true;
    }
    // scrollBox_ is checked because the filter is installed on gridRoom_ one step before the box
    // exists.
    if (watched == gridRoom_ && scrollBox_ != nullptr && event->type() == QEvent::Resize) fitScrollBox();
    if (scrollBox_ != nullptr && watched == scrollBox_->viewport() && event->type() == QEvent::Resize) placePan07();
    return QWidget::eventFilter(watched, event);
}

}  // namespace gw
