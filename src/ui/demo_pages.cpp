/*
 * Lays out the two demo-car tabs and the tyre drawing from the window model's field objects. Both
 * tabs use a grid with one column per demo car, titled by addCarTitles, with field captions taken
 * from the first car only, and a column of action buttons beside it. The wheels tab adds two unit
 * converters: each is a pair of fields per row, and the page filters its edits' key releases to
 * tell the model which field was typed in. TyreIllustration paints a fixed-size cross-section
 * whose geometry is fixed in its paint routine.
 */
#include "ui/demo_pages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <array>
#include <span>

#include "ui/field_widgets.h"
#include "ui/page_buttons.h"
#include "ui/page_layout.h"

namespace gw {
namespace {

// Editor width handed to compactFieldWidget for the engine grid; the wheel grid passes 72 and the
// converters 62.
constexpr int kColumnWidth = 110;

// buttonColumn stacks these entries top to bottom in array order.
constexpr std::array<ButtonEntry, 7> kDemoEngineButtons = {{
    {"sbDemoRead", "Read", "", UiAction::ReadDemoEngines},
    {"sbDemoWrite", "Write", "", UiAction::WriteDemoEngines},
    {"sbDemoDefault", "Load default values", "Populate demo car engine settings with LFS defaults",
     UiAction::DemoEngineDefaults},
    {"sbDemoLoad", "Load", "", UiAction::LoadDemoEnginesFromFile},
    {"sbDemoSave", "Save", "", UiAction::SaveDemoEnginesToFile},
    {"sbDemoQuickload", "Quickload", "", UiAction::QuickLoadDemoEngines},
    {"sbDemoQuicksave", "Quicksave", "", UiAction::QuickSaveDemoEngines},
}};

constexpr std::array<ButtonEntry, 7> kDemoWheelButtons = {{
    {"sbDemoWheelsRead", "Read", "", UiAction::ReadDemoWheels},
    {"sbDemoWheelsWrite", "Write", "", UiAction::WriteDemoWheels},
    {"sbDemoWheelsDefault", "Load\r\ndefaults", "Populate demo car wheels settings with LFS defaults",
     UiAction::DemoWheelDefaults},
    {"sbDemoWheelsLoad", "Load", "Load demo cars' wheel values from file", UiAction::LoadDemoWheelsFromFile},
    {"sbDemoWheelsSave", "Save", "Save demo cars' wheel values to file", UiAction::SaveDemoWheelsToFile},
    {"sbDemoWheelsQuickload", "Quickload", "Load demo cars' wheel values from quickload slot",
     UiAction::QuickLoadDemoWheels},
    {"sbDemoWheelsQuicksave", "Quicksave", "Save demo cars' wheel values to quicksave slot",
     UiAction::QuickSaveDemoWheels},
}};

// Passing the box to the QGridLayout constructor installs the grid as that box's layout, so
// callers only add widgets to it.
QGridLayout* denseGrid(QWidget* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(6);
    return grid;
}

// Each car's column is headed by its code ("XFG") in bold over its name ("XF GTI"), on grid rows 0
// and 1; the fields start on row 2.
constexpr int kFirstFieldRow = 2;
// Must equal the number of field pointers listed for each car below, since every entry of that
// array is dereferenced.
constexpr std::size_t kDemoEngineRows = 18;

// Column 0 is kept for the row captions, so car c goes in column c + 1. The name label's object
// name is the code label's name with "Name" appended.
void addCarTitles(QGridLayout* grid, QWidget* parent) {
    for (std::size_t c = 0; c < kDemoCarCount; ++c) {
        auto* code = new QLabel(toQt(std::string(kDemoCarCodes[c])), parent);
        code->setObjectName(QStringLiteral("lDemo%1").arg(toQt(std::string(kDemoCarCodes[c]))));
        code->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        QFont bold = code->font();
        bold.setBold(true);
        code->setFont(bold);
        grid->addWidget(code, 0, static_cast<int>(c) + 1);
        auto* title = new QLabel(toQtLines(kDemoCarTitles[c]), parent);
        title->setObjectName(code->objectName() + QStringLiteral("Name"));
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        grid->addWidget(title, 1, static_cast<int>(c) + 1);
    }
}

// The layout is returned without a parent; the caller's addLayout takes ownership. The trailing
// stretch keeps the buttons packed at the top.
QVBoxLayout* buttonColumn(std::span<const ButtonEntry> entries, WindowModel& model, QWidget* parent) {
    auto* column = new QVBoxLayout();
    column->setSpacing(3);
    for (const ButtonEntry& entry : entries) column->addWidget(makeActionButton(entry, model, parent));
    column->addStretch(1);
    return column;
}

}  // namespace

DemoCarsPage::DemoCarsPage(WindowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tabDemoCars"));
    DemoEngineFields& fields = model_.fields().demoEngine;
    auto* box = new QGroupBox(toQt(fields.gbDemoCarsEngine.caption()), this);
    box->setObjectName(toQt(fields.gbDemoCarsEngine.name()));
    QGridLayout* grid = denseGrid(box);
    addCarTitles(grid, box);
    // Cars form the outer loop. The caption column is filled only while c is 0, so each row's
    // caption comes from the first car's field.
    for (std::size_t c = 0; c < kDemoCarCount; ++c) {
        const DemoEngineCar& car = fields.car(c);
        const std::array<Field*, kDemoEngineRows> rows = {
            car.cbCarType,    car.cbGearboxType,   car.cbDrivetrain, car.cbTurbo,
            car.veEngineCC,   car.seCylinders,     car.cbEngineType, car.veTurboPressure,
            car.veTurboLag,   car.vePower1,        car.vePower3,     car.seRedline,
            car.vePower2,     car.veWeightDistribution, car.veEnginePos, car.veMassHeight,
            car.veFuelTank,   car.veWindResistance};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int row = static_cast<int>(r) + kFirstFieldRow;
            if (c == 0) grid->addWidget(fieldCaption(*rows[r], box), row, 0);
            grid->addWidget(compactFieldWidget(*rows[r], box, kColumnWidth), row, static_cast<int>(c) + 1);
        }
    }
    // Stretch on the first row after the fields (18 + 2 = 20) takes the spare height, so the field
    // rows stay packed under the titles.
    grid->setRowStretch(static_cast<int>(kDemoEngineRows) + kFirstFieldRow, 1);

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    // AlignTop keeps the group at its natural height rather than letting it fill the page.
    page->addWidget(box, 0, Qt::AlignTop);
    page->addLayout(buttonColumn(kDemoEngineButtons, model_, this));
    page->addStretch(1);
}

DemoWheelsPage::DemoWheelsPage(WindowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tabDemoWheels"));
    DemoWheelFields& fields = model_.fields().demoWheels;
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(6);
    auto* left = new QVBoxLayout();
    // createWheelGroup reads model_, which the initialiser list has already bound before this body
    // runs.
    left->addWidget(createWheelGroup());
    left->addStretch(1);
    page->addLayout(left);
    page->addLayout(buttonColumn(kDemoWheelButtons, model_, this));

    auto* right = new QVBoxLayout();
    // Each row pairs a field in everyday units (index 0, left of the "=") with its game-unit
    // partner (index 1). The row's caption is at the same index in rimCaptions.
    FloatField* rimRows[2][2] = {{&fields.veRimHeightInch, &fields.veRimHeightLFS},
                                 {&fields.veRimWidthJ, &fields.veRimWidthLFS}};
    const QString rimCaptions[2] = {QStringLiteral("Height (diameter):"), QStringLiteral("Width:")};
    right->addWidget(createConverterGroup(fields.gbRimConverter, rimRows, rimCaptions));
    FloatField* tyreRows[2][2] = {{&fields.veTyreWidthMM, &fields.veTyreWidthLFS},
                                  {&fields.veTyreHeightMM, &fields.veTyreHeightLFS}};
    const QString tyreCaptions[2] = {QStringLiteral("Tyre width:"), QStringLiteral("Sidewall height (aspect ratio):")};
    right->addWidget(createConverterGroup(fields.gbTyreConverter, tyreRows, tyreCaptions));
    right->addWidget(new TyreIllustration(this), 0, Qt::AlignHCenter);
    right->addStretch(1);
    // Stretch factor 1 gives the right-hand column all spare width, leaving the wheel grid and the
    // buttons at their natural widths.
    page->addLayout(right, 1);
}

QWidget* DemoWheelsPage::createWheelGroup() {
    DemoWheelFields& fields = model_.fields().demoWheels;
    auto* box = new QGroupBox(toQt(fields.gbDemoCarsWheels.caption()), this);
    box->setObjectName(toQt(fields.gbDemoCarsWheels.name()));
    QGridLayout* grid = denseGrid(box);
    addCarTitles(grid, box);
    for (std::size_t c = 0; c < kDemoCarCount; ++c) {
        const DemoWheelCar& car = fields.car(c);
        // Sixteen fields per car, in display order: tyres and rims front then rear, then track,
        // camber and the four wheel positions.
        const std::array<FloatField*, kDemoWheelFieldCount> rows = {
            car.veFrontTyresWidth, car.veFrontTyresHeight, car.veFrontRimsWidth, car.veFrontRimsHeight,
            car.veRearTyresWidth,  car.veRearTyresHeight,  car.veRearRimsWidth,  car.veRearRimsHeight,
            car.veFrontTrack,      car.veRearTrack,        car.veFrontCamber,    car.veRearCamber,
            car.veFrontLeftWPos,   car.veFrontRightWPos,   car.veRearLeftWPos,   car.veRearRightWPos};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const int row = static_cast<int>(r) + kFirstFieldRow;
            if (c == 0) grid->addWidget(fieldCaption(*rows[r], box), row, 0);
            grid->addWidget(compactFieldWidget(*rows[r], box, 72), row, static_cast<int>(c) + 1);
        }
    }
    return box;
}

// Row r takes two grid rows. Its caption sits on row 2r across five columns, and the edits sit on
// row 2r + 1 in columns 0 and 3 with units in 1 and 4 and "=" in 2. For r = 1 the caption goes on
// row 2 and the edits on row 3.
QWidget* DemoWheelsPage::createConverterGroup(const FieldGroup& group, FloatField* rows[2][2],
                                              const QString captions[2]) {
    auto* box = new QGroupBox(toQt(group.caption()), this);
    box->setObjectName(toQt(group.name()));
    QGridLayout* grid = denseGrid(box);
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(captions[r], box), r * 2, 0, 1, 5);
        for (int side = 0; side < 2; ++side) {
            FloatField& field = *rows[r][side];
            QWidget* edit = compactFieldWidget(field, box, 62);
            // Without this filter the page never sees the edit's key releases, and the partner
            // field would not follow while typing.
            edit->installEventFilter(this);
            grid->addWidget(edit, r * 2 + 1, side * 3);
            grid->addWidget(new QLabel(toQt(field.unit()), box), r * 2 + 1,
                            side * 3 + 1);
        }
        grid->addWidget(new QLabel(QStringLiteral("="), box), r * 2 + 1, 2, Qt::AlignCenter);
    }
    // Column 5 stays empty and absorbs spare width, so the edits and units keep their compact
    // spacing.
    grid->setColumnStretch(5, 1);
    return box;
}

// Key releases come after the edit has processed the press, so the text already includes the typed
// key. takeTypedText runs on the edit before the model is told the field's name.
bool DemoWheelsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        if (auto* edit = qobject_cast<FloatEdit*>(watched)) {
            edit->takeTypedText();
            model_.converterKeyUp(edit->field().name());
        }
    }
    // The base filter returns false here, so the event still reaches the edit.
    return QWidget::eventFilter(watched, event);
}

TyreIllustration::TyreIllustration(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imgTyres"));
    // Fixes the widget at the 230 by 190 that sizeHint returns, matching the absolute coordinates
    // used in paintEvent.
    setFixedSize(sizeHint());
}

void TyreIllustration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background follows the palette's Base, so the drawing matches the fields' ground in both
    // light and dark palettes.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QFontMetrics metrics(font());
    const int line = metrics.height();

    // Cross-section of the lower half of a wheel: tyre (dark) on a rim (grey), axle line at the top.
    const int left = 70;
    const int tyreWidth = 80;
    // Leaves room above the tyre for the "Tyre width" text band (line + 4 high) and its dimension
    // line six pixels above top.
    const int top = line + 14;
    const int sidewall = 34;
    const int rimHalf = 56;
    // The upper sidewall, then the rim inset by 10 on each side, then the lower sidewall. With
    // left 70 and width 80 the rim spans x 80 to 140, and the shape spans top to top + 124 in
    // height.
    const QRect tyreUpper(left, top, tyreWidth, sidewall);
    const QRect rim(left + 10, top + sidewall, tyreWidth - 20, rimHalf);
    const QRect tyreLower(left, top + sidewall + rimHalf, tyreWidth, sidewall);
    // The tyre and rim keep their own greys, which read on any ground; lines and names follow the palette.
    painter.setPen(QPen(palette().color(QPalette::Text), 1));
    painter.setBrush(QColor(60, 60, 60));
    painter.drawRoundedRect(tyreUpper, 8, 8);
    painter.drawRoundedRect(tyreLower, 8, 8);
    painter.setBrush(QColor(190, 190, 190));
    painter.drawRect(rim);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
    // The dashed axle line passes through the rim's centre and overhangs the tyre by 8 on each
    // side.
    painter.drawLine(left - 8, rim.center().y(), left + tyreWidth + 8, rim.center().y());

    // Dimension lines with their names.
    painter.setPen(QPen(palette().color(QPalette::Link), 1));
    const int widthLine = top - 6;
    painter.drawLine(left, widthLine, left + tyreWidth, widthLine);
    painter.drawText(QRect(0, 0, width(), line + 4), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Tyre width"));

    const int sideX = left + tyreWidth + 8;
    painter.drawLine(sideX, top, sideX, top + sidewall);
    // The label sits right of the sidewall line and wraps into the width that is left, 230 - 158 -
    // 4 = 68.
    painter.drawText(QRect(sideX + 4, top, width() - sideX - 4, sidewall), Qt::AlignVCenter | Qt::TextWordWrap,
                     QStringLiteral("Sidewall height"));

    const int diameterX = left - 8;
    painter.drawLine(diameterX, rim.top(), diameterX, rim.bottom());
    // The label is right-aligned into the strip left of the diameter line, 70 - 8 - 2 = 60 wide,
    // and vertically centred on the rim.
    painter.drawText(QRect(0, rim.top(), diameterX - 2, rim.height()), Qt::AlignRight | Qt::AlignVCenter |
                     Qt::TextWordWrap, QStringLiteral("Rim\ndiameter"));

    // Drawn six below the lower tyre, with its text below it across the full width.
    const int rimWidthLine = tyreLower.bottom() + 6;
    painter.drawLine(rim.left(), rimWidthLine, rim.right(), rimWidthLine);
    painter.drawText(QRect(0, rimWidthLine + 2, width(), line + 2), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Rim width"));
}

}  // namespace gw
