/*
 * Builds the on-track page from the model's onTrack fields. The constructor puts the wheel group
 * on the left. On the right it stacks a "not read" notice, the misc and gear box groups, views,
 * tyre colours, and then skidmarks beside the page buttons. Each create*Group method makes a group
 * box named and captioned from a field group and fills a dense grid with captions and fixed-size
 * editors from the shared layout helpers. Buttons come from constant tables and run their UiAction
 * on the model, which is held by reference and so must outlive the page.
 */
#include "ui/on_track_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <string>

#include "ui/field_widgets.h"
#include "ui/page_buttons.h"
#include "ui/page_layout.h"

namespace gw {
namespace {

// Titles are indexed by the same wheel number w that createWheelGroup passes to fields.wheel(w,
// f), so their order must match the model's wheel order.
constexpr std::array<std::string_view, kWheelCount> kWheelTitles = {"Front Left", "Front Right", "Rear Left",
                                                                    "Rear Right"};
// Fixed editor widths in pixels: the wider one is for the four wheel columns, the other for
// single-column editors.
constexpr int kWheelEditorWidth = 70;
constexpr int kEditorWidth = 54;

// The constructor places these two per row, at row i / 2 and column i % 2: Read and Write on row
// 0, Load and Save on row 1.
constexpr std::array<ButtonEntry, 4> kPageButtons = {{
    {"sbReadOT", "Read", "", UiAction::ReadOnTrack},
    {"sbWriteOT", "Write", "", UiAction::WriteOnTrack},
    {"sbLoadOnTrack", "Load", "Load On-Track values from file", UiAction::LoadOnTrackFromFile},
    {"sbSaveOnTrack", "Save", "Save On-Track values to file", UiAction::SaveOnTrackToFile},
}};

// createTyreColourGroup picks these by index rather than in order: 1 and 2 go between the Front
// and Rear sets, and 0, 3 and 4 go in the row below. Reordering the table therefore moves buttons.
// As in the hints, "\r\n" marks a line break in a caption.
constexpr std::array<ButtonEntry, 5> kColourButtons = {{
    {"sbColorAll", "All as top left", "", UiAction::TyreColoursAllAsTopLeft},
    {"sbColorCopyFront", "copy ->", "", UiAction::TyreColoursCopyFront},
    {"sbColorCopyRear", "<- copy", "", UiAction::TyreColoursCopyRear},
    {"sbColorRandomize", "Randomize\r\nall", "", UiAction::TyreColoursRandomize},
    {"sbColorDefault", "Default", "", UiAction::TyreColoursDefault},
}};

// The row names also build the panel field names in createTyreColourGroup, so a changed spelling
// makes pageField throw logic_error.
constexpr std::array<std::string_view, 3> kColourRows = {"Outer", "Middle", "Inner"};

// Both the box's object name and its caption come from the model's field group, not from this
// file.
QGroupBox* group(const FieldGroup& fields, QWidget* parent) {
    auto* box = new QGroupBox(toQtLines(fields.caption()), parent);
    box->setObjectName(toQt(fields.name()));
    return box;
}

// createTyreColourGroup repeats these same margins by hand on its column layout, so a change here
// should be made there too.
QGridLayout* denseGrid(QGroupBox* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    return grid;
}

}  // namespace

// The right-hand layout gets stretch factor 1, so it takes any spare width while the wheel group
// keeps its natural size at the top.
OnTrackPage::OnTrackPage(WindowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tabOnTrack"));
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(6);
    page->addWidget(createWheelGroup(), 0, Qt::AlignTop);

    auto* right = new QVBoxLayout();
    right->setSpacing(4);
    // The notice is shown or hidden from the lamp's current state first, because the observer
    // below only reacts to later changes.
    auto* notRead = new QLabel(QStringLiteral("Not on track: the values were not read."), this);
    notRead->setObjectName(QStringLiteral("lOnTrackNotRead"));
    QFont bold = notRead->font();
    bold.setBold(true);
    notRead->setFont(bold);
    LampField& read = model_.fields().onTrack.lValuesRead;
    notRead->setVisible(!read.lit());
    // Only FieldChange::Value updates the notice. Keeping the observer in readObserver_ ties it to
    // the page's lifetime; capturing read by reference relies on the field living in the model.
    readObserver_ = ScopedObserver(read, [notRead, &read](Field&, FieldChange change) {
        if (change == FieldChange::Value) notRead->setVisible(!read.lit());
    });
    right->addWidget(notRead);
    auto* upper = new QHBoxLayout();
    upper->addWidget(createMiscGroup(), 0, Qt::AlignTop);
    upper->addWidget(createGearBoxGroup(), 0, Qt::AlignTop);
    right->addLayout(upper);
    right->addWidget(createViewsGroup());
    right->addWidget(createTyreColourGroup());

    auto* bottom = new QHBoxLayout();
    bottom->addWidget(makeFieldWidget(model_.fields().onTrack.rgSkidmarks, this));
    auto* buttons = new QGridLayout();
    // Example: i = 3 gives row 1, column 1, which is the Save button.
    for (std::size_t i = 0; i < kPageButtons.size(); ++i) {
        buttons->addWidget(makeActionButton(kPageButtons[i], model_, this), static_cast<int>(i / 2),
                           static_cast<int>(i % 2));
    }
    bottom->addLayout(buttons);
    right->addLayout(bottom);
    // The stretch keeps the groups packed at the top when the window is taller than they need.
    right->addStretch(1);
    page->addLayout(right, 1);
}

// Row 0 holds the wheel titles in columns 1 to 4, and each wheel field f then fills row f + 1. The
// row caption is taken from wheel 0's field, on the assumption that all four wheels share captions
// for a given f.
QWidget* OnTrackPage::createWheelGroup() {
    OnTrackFields& fields = model_.fields().onTrack;
    QGroupBox* box = group(fields.gbTyresSuspension, this);
    QGridLayout* grid = denseGrid(box);
    for (std::size_t w = 0; w < kWheelCount; ++w) {
        auto* title = new QLabel(toQtLines(kWheelTitles[w]), box);
        title->setAlignment(Qt::AlignCenter);
        grid->addWidget(title, 0, static_cast<int>(w) + 1);
    }
    for (std::size_t f = 0; f < kWheelFieldCount; ++f) {
        const int row = static_cast<int>(f) + 1;
        grid->addWidget(fieldCaption(fields.wheel(0, f), box), row, 0);
        for (std::size_t w = 0; w < kWheelCount; ++w) {
            grid->addWidget(compactFieldWidget(fields.wheel(w, f), box, kWheelEditorWidth), row,
                            static_cast<int>(w) + 1);
        }
    }
    return box;
}

// The eight listed fields fill rows 0 to 7 in list order. The gravity checkbox then sits in the
// caption column beside its value in row 8, and the two mute checkboxes span both columns in rows
// 9 and 10.
QWidget* OnTrackPage::createMiscGroup() {
    OnTrackFields& fields = model_.fields().onTrack;
    QGroupBox* box = group(fields.gbMisc, this);
    QGridLayout* grid = denseGrid(box);
    int row = 0;
    // Casting every entry to Field* gives the braced list a single element type, so the loop can
    // deduce it.
    for (Field* field : {static_cast<Field*>(&fields.veEngineMuffler), static_cast<Field*>(&fields.veAirMuffler),
                         static_cast<Field*>(&fields.veFuelLeft), static_cast<Field*>(&fields.veClutchWear),
                         static_cast<Field*>(&fields.veClutchPressure), static_cast<Field*>(&fields.veTurboSpeed),
                         static_cast<Field*>(&fields.veTurboBlowoffTime), static_cast<Field*>(&fields.seDialsType)}) {
        grid->addWidget(fieldCaption(*field, box), row, 0);
        grid->addWidget(compactFieldWidget(*field, box, kEditorWidth), row, 1);
        ++row;
    }
    grid->addWidget(makeFieldWidget(fields.cGravity, box), row, 0);
    grid->addWidget(compactFieldWidget(fields.veGravity, box, kEditorWidth), row, 1);
    ++row;
    grid->addWidget(makeFieldWidget(fields.cMuteEngine, box), row++, 0, 1, 2);
    grid->addWidget(makeFieldWidget(fields.cMuteTyres, box), row++, 0, 1, 2);
    return box;
}

// The type box is 112 wide and spans columns 1 and 2, while the gear count box is 44 wide. Column
// 2 stretches so that the fixed-width editors stay left-aligned.
QWidget* OnTrackPage::createGearBoxGroup() {
    OnTrackFields& fields = model_.fields().onTrack;
    QGroupBox* box = group(fields.gbGearBox, this);
    QGridLayout* grid = denseGrid(box);
    grid->addWidget(fieldCaption(fields.cbGearBoxType, box), 0, 0);
    grid->addWidget(compactFieldWidget(fields.cbGearBoxType, box, 112), 0, 1, 1, 2);
    grid->addWidget(fieldCaption(fields.seGears, box), 1, 0);
    grid->addWidget(compactFieldWidget(fields.seGears, box, 44), 1, 1);
    // Row 2 uses the reverse field's own caption as a heading over the ratio rows. The reverse row
    // itself is labelled "Reverse:".
    grid->addWidget(new QLabel(toQt(fields.veGearReverse.caption()), box), 2, 0);
    int row = 3;
    // addRatio captures row by reference and advances it, so rows appear in call order: reverse at
    // row 3, then each gear, then the final drive.
    auto addRatio = [&](FloatField& field, const QString& caption) {
        auto* label = new QLabel(caption, box);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(compactFieldWidget(field, box, kEditorWidth), row, 1);
        ++row;
    };
    addRatio(fields.veGearReverse, QStringLiteral("Reverse:"));
    // Every entry of veGear gets a row here, whatever seGears currently holds.
    for (FloatField* gear : fields.veGear) addRatio(*gear, toQt(gear->caption()));
    addRatio(fields.veGearFD, toQt(fields.veGearFD.caption()));
    grid->setColumnStretch(2, 1);
    return box;
}

// Row 0 holds the axis headings in columns 1 to 3. Rows 1 and 2 hold the view and driver
// positions, each captioned by its X field, and column 4 stretches.
QWidget* OnTrackPage::createViewsGroup() {
    OnTrackFields& fields = model_.fields().onTrack;
    QGroupBox* box = group(fields.gbViews, this);
    QGridLayout* grid = denseGrid(box);
    const std::array<QString, 3> axes = {QStringLiteral("X:"), QStringLiteral("Y:"), QStringLiteral("Z:")};
    for (std::size_t i = 0; i < axes.size(); ++i) {
        auto* label = new QLabel(axes[i], box);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, static_cast<int>(i) + 1);
    }
    const std::array<std::array<FloatField*, 3>, 2> rows = {{
        {&fields.veViewPosX, &fields.veViewPosY, &fields.veViewPosZ},
        {&fields.veDriverPosX, &fields.veDriverPosY, &fields.veDriverPosZ},
    }};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        grid->addWidget(fieldCaption(*rows[r][0], box), static_cast<int>(r) + 1, 0);
        for (std::size_t c = 0; c < 3; ++c) {
            grid->addWidget(compactFieldWidget(*rows[r][c], box, 70), static_cast<int>(r) + 1, static_cast<int>(c) + 1);
        }
    }
    grid->setColumnStretch(4, 1);
    return box;
}

QWidget* OnTrackPage::createTyreColourGroup() {
    OnTrackFields& fields = model_.fields().onTrack;
    QGroupBox* box = group(fields.gbTyreColors, this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(6, 2, 6, 4);
    column->setSpacing(4);
    auto* layout = new QHBoxLayout();
    layout->setSpacing(6);
    // Panels are squares as tall as one compact editor, taken from the box's font, so they line up
    // with the editors on the other groups.
    const int panelSize = compactEditorHeight(*box);

    // One set of twelve panels: "Outer:" on top, "Inner:" at the bottom, columns 1 to 4.
    auto colourSet = [&](std::string_view side, const QString& title) {
        auto* grid = new QGridLayout();
        grid->setSpacing(2);
        grid->addWidget(new QLabel(title, box), 0, 0, 1, 5);
        for (std::size_t r = 0; r < kColourRows.size(); ++r) {
            grid->addWidget(new QLabel(toQtLines(kColourRows[r]) + QLatin1Char(':'), box), static_cast<int>(r) + 1, 0);
            for (int c = 1; c <= 4; ++c) {
                // Example: side "Front", row "Middle", c = 2 builds "pcFrontMiddle2".
                const std::string name = "pc" + std::string(side) + std::string(kColourRows[r]) + std::to_string(c);
                QWidget* panel = makeFieldWidget(pageField(fields, name), box);
                panel->setFixedSize(panelSize, panelSize);
                grid->addWidget(panel, static_cast<int>(r) + 1, c);
            }
        }
        return grid;
    };
    layout->addLayout(colourSet("Front", QStringLiteral("Front:")));
    auto* copy = new QVBoxLayout();
    copy->addStretch(1);
    copy->addWidget(makeActionButton(kColourButtons[1], model_, box));
    copy->addWidget(makeActionButton(kColourButtons[2], model_, box));
    copy->addStretch(1);
    layout->addLayout(copy);
    layout->addLayout(colourSet("Rear", QStringLiteral("Rear:")));
    layout->addStretch(1);
    column->addLayout(layout);
    auto* tools = new QHBoxLayout();
    tools->setSpacing(3);
    // The buttons picked are 0, 3 and 4: All as top left, Randomize all, and Default.
    for (std::size_t i : {0U, 3U, 4U}) {
        tools->addWidget(makeActionButton(kColourButtons[i], model_, box));
    }
    tools->addStretch(1);
    column->addLayout(tools);
    return box;
}

}  // namespace gw
