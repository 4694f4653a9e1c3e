/*
 * Builds the engine tab. On the left are the engine settings group and the car-freeze checkbox; on
 * the right is the graph group, which holds the chart panel, a source line, live data, start/stop
 * conditions, axis controls and preset buttons. Action buttons dispatch UiAction values through
 * the model. The runs table's signals and the image-save button are wired to model calls here.
 * SourceLabel keeps its text current by observing the chart model.
 */
#include "ui/engine_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

#include "ui/chart_panel.h"
#include "ui/chart_view.h"
#include "ui/runs_table.h"
#include "ui/field_widgets.h"
#include "ui/page_buttons.h"
#include "ui/page_layout.h"

namespace gw {
namespace {

// Default editor width for addRow; narrower or wider fields pass their own.
constexpr int kEditorWidth = 74;

// createEngineGroup lays these out two per row, so their order decides their place: index 3 lands
// at row 1, column 1.
constexpr std::array<ButtonEntry, 4> kEngineButtons = {{
    {"sbReadEngine", "Read", "", UiAction::ReadEngine},
    {"sbWriteEngine", "Write", "", UiAction::WriteEngine},
    {"sbLoadEngine", "Load", "Load engine values from file", UiAction::LoadEngineFromFile},
    {"sbSaveEngine", "Save", "Save engine values to file", UiAction::SaveEngineToFile},
}};
constexpr ButtonEntry kPowerInfoButton = {"sbPowerInfo", "About overwriting...", "", UiAction::PowerOverwriteInfo};
constexpr ButtonEntry kResetButton = {"sbReset", "Reset graph", "", UiAction::ResetGraph};
constexpr ButtonEntry kHowToDynoButton = {"sbDyno", "How to Dyno", "", UiAction::HowToDyno};
constexpr ButtonEntry kOutSimConfigButton = {"sbOutSimConfig", "OutSim lines in cfg.txt...",
                                             "Show the change to the game's cfg.txt that sends OutSim's drive data "
                                             "to Gearwick, and make it when you agree",
                                             UiAction::WriteOutSimConfig};

// Where the chart's values come from, or what is missing for them; follows the chart model's text.
class SourceLabel final : public QLabel, public ChartObserver {
public:
    // Takes the current text before registering, so it is correct even before the first change is
    // reported.
    SourceLabel(ChartModel& chart, QWidget* parent) : QLabel(parent), chart_(chart) {
        setObjectName(QStringLiteral("lGraphSource"));
        setWordWrap(true);
        setText(QString::fromStdString(chart_.text(ChartText::SourceLabel)));
        chart_.addObserver(this);
    }
    // Registration passes this object's address, so it is undone on destruction and copying is
    // deleted.
    ~SourceLabel() override { chart_.removeObserver(this); }
    SourceLabel(const SourceLabel&) = delete;
    SourceLabel& operator=(const SourceLabel&) = delete;

    // The observer receives every chart text; only the source label's text is taken.
    void textChanged(ChartText which, const std::string& text) override {
        if (which == ChartText::SourceLabel) setText(QString::fromStdString(text));
    }

private:
    ChartModel& chart_;
};
constexpr ButtonEntry kLoadRunButton = {"sbLoadRun", "Load run...", "Load a run saved as CSV to compare with",
                                        UiAction::LoadRun};
constexpr ButtonEntry kClearRunsButton = {"sbClearRuns", "Clear runs",
                                           "Forget every kept run (asked first when some were never saved)",
                                           UiAction::ClearRuns};

// Same as the demo pages' helper but with 4 instead of 6 between columns; each lives in its own
// file's unnamed namespace.
QGridLayout* denseGrid(QWidget* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(4);
    return grid;
}

// A caption, the field's editor and an optional unit on one row.
void addRow(QGridLayout* grid, int row, Field& field, QWidget* parent, int width = kEditorWidth,
            const QString& unit = QString()) {
    // Column 0 holds the caption, column 1 the editor and column 2 the unit, added only when one
    // is given. The groups stretch column 2, so editors keep their widths.
    grid->addWidget(fieldCaption(field, parent), row, 0);
    grid->addWidget(compactFieldWidget(field, parent, width), row, 1);
    if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, parent), row, 2);
}

}  // namespace

EnginePage::EnginePage(WindowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tabEngine"));
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(6);
    auto* left = new QVBoxLayout();
    left->addWidget(createEngineGroup());
    left->addWidget(makeFieldWidget(model_.fields().tweaks.cFreezeCar, this));
    left->addStretch(1);
    page->addLayout(left);
    // Stretch 1 gives the graph group all spare width; the left column keeps its natural size.
    page->addWidget(createGraphGroup(), 1);
}

// chart_ is set by createGraphGroup during construction, so this is valid once the page is built.
ChartView* EnginePage::chartView() const { return chart_->view(); }

QWidget* EnginePage::createEngineGroup() {
    EngineFields& engine = model_.fields().engine;
    auto* box = new QGroupBox(toQt(engine.gbEngine.caption()), this);
    box->setObjectName(toQt(engine.gbEngine.name()));
    QGridLayout* grid = denseGrid(box);
    // Rows are numbered in call order, so the order of these lines is the order on screen.
    int row = 0;
    addRow(grid, row++, engine.cbEngineType, box, 90);
    addRow(grid, row++, engine.seCylinders, box, 50);
    addRow(grid, row++, engine.veDisplacement, box);
    addRow(grid, row++, engine.seRedline, box);
    addRow(grid, row++, engine.seIdle, box);
    addRow(grid, row++, engine.seEngineHealth, box, kEditorWidth, QStringLiteral("%"));
    addRow(grid, row++, engine.veInertia, box);
    addRow(grid, row++, engine.veResistance, box);
    // Checkboxes and nested groups span all three columns, since they carry their own caption.
    grid->addWidget(makeFieldWidget(engine.cTurbo, box), row++, 0, 1, 3);
    addRow(grid, row++, engine.veTurboPressure, box);
    addRow(grid, row++, engine.veTurboLag, box);
    grid->addWidget(createPowerGroup(box), row++, 0, 1, 3);
    grid->addWidget(makeFieldWidget(engine.cEngineFreeze, box), row++, 0, 1, 3);
    auto* buttons = new QGridLayout();
    buttons->setSpacing(3);
    // i / 2 gives the row and i % 2 the column, for two buttons per row.
    for (std::size_t i = 0; i < kEngineButtons.size(); ++i) {
        buttons->addWidget(makeActionButton(kEngineButtons[i], model_, box), static_cast<int>(i / 2),
                           static_cast<int>(i % 2));
    }
    grid->addLayout(buttons, row++, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* EnginePage::createPowerGroup(QWidget* parent) {
    EngineFields& engine = model_.fields().engine;
    auto* box = new QGroupBox(toQt(engine.gb1.caption()), parent);
    box->setObjectName(toQt(engine.gb1.name()));
    QGridLayout* grid = denseGrid(box);
    int row = 0;
    // The three overwrite-power values are laid out as ordinary caption/editor rows above the
    // checkbox that enables them.
    for (FloatField* power : {&engine.veOTPower1, &engine.veOTPower2, &engine.veOTPower3}) {
        addRow(grid, row++, *power, box);
    }
    grid->addWidget(makeFieldWidget(engine.cOverwritePower, box), row++, 0, 1, 3);
    grid->addWidget(makeActionButton(kPowerInfoButton, model_, box), row++, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* EnginePage::createGraphGroup() {
    auto* box = new QGroupBox(QStringLiteral("Graph"), this);
    box->setObjectName(QStringLiteral("gbGraph"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(4);
    // Assigning chart_ here is what later calls to chartView and saveImage rely on.
    chart_ = new ChartPanel(model_.chart(), model_.runs(), model_.fields().graph, box);
    chart_->setMinimumHeight(300);
    // The runs table only emits requests; saving, loading and clearing are done by the model, with
    // the run number passed through for saving.
    connect(chart_->table(), &RunsTable::saveRequested, this, [this](int number) { model_.saveRun(number); });
    connect(chart_->table(), &RunsTable::loadRequested, this, [this] { model_.run(UiAction::LoadRun); });
    connect(chart_->table(), &RunsTable::clearRequested, this, [this] { model_.run(UiAction::ClearRuns); });
    column->addWidget(chart_, 1);
    column->addWidget(new SourceLabel(model_.chart(), box));
    auto* lower = new QHBoxLayout();
    lower->setSpacing(4);
    auto* liveAndControls = new QVBoxLayout();
    liveAndControls->addWidget(createLiveDataGroup(box));
    liveAndControls->addWidget(createGraphControls(box));
    liveAndControls->addStretch(1);
    lower->addLayout(liveAndControls);
    lower->addWidget(createStartStopGroup(box), 0, Qt::AlignTop);
    auto* presets = new QVBoxLayout();
    presets->setSpacing(3);
    presets->addWidget(makeFieldWidget(model_.fields().graph.rgGraphType, box));
    presets->addWidget(makeActionButton(kResetButton, model_, box));
    auto* save = new QPushButton(QStringLiteral("Save image"), box);
    save->setObjectName(QStringLiteral("sb1"));
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, [this] {
        // The model decides the path and format; this callback does the writing through the chart
        // panel and returns its result to the model.
        model_.saveChartImage([this](const std::filesystem::path& path, ChartImageFormat format) {
            return chart_->saveImage(QString::fromStdString(path.string()), format);
        });
    });
    presets->addWidget(save);
    auto* runButtons = new QHBoxLayout();
    runButtons->setSpacing(3);
    runButtons->addWidget(makeActionButton(kLoadRunButton, model_, box));
    runButtons->addWidget(makeActionButton(kClearRunsButton, model_, box));
    presets->addLayout(runButtons);
    presets->addWidget(makeActionButton(kHowToDynoButton, model_, box));
    auto* source = new QHBoxLayout();
    source->setSpacing(3);
    source->addWidget(fieldCaption(model_.fields().graph.cbGraphSource, box));
    source->addWidget(makeFieldWidget(model_.fields().graph.cbGraphSource, box), 1);
    presets->addLayout(source);
    presets->addWidget(makeActionButton(kOutSimConfigButton, model_, box));
    presets->addStretch(1);
    // The presets column takes the spare width in the lower row.
    lower->addLayout(presets, 1);
    column->addLayout(lower);
    return box;
}

QWidget* EnginePage::createLiveDataGroup(QWidget* parent) {
    GraphFields& graph = model_.fields().graph;
    auto* box = new QGroupBox(toQt(graph.gbLiveData.caption()), parent);
    box->setObjectName(toQt(graph.gbLiveData.name()));
    QGridLayout* grid = denseGrid(box);
    // Rows 0 to 3. The gear row puts the gear and its ratio side by side in one cell spanning
    // columns 1 and 2.
    addRow(grid, 0, graph.veRPM, box, 64);
    addRow(grid, 1, graph.veSpeed, box, 64);
    grid->addWidget(fieldCaption(graph.veGear, box), 2, 0);
    auto* gear = new QHBoxLayout();
    gear->setSpacing(2);
    gear->addWidget(compactFieldWidget(graph.veGear, box, 30));
    gear->addWidget(compactFieldWidget(graph.veGraphGearRatio, box, 50));
    grid->addLayout(gear, 2, 1, 1, 2);
    addRow(grid, 3, graph.veTorque, box, 64);
    // Set at every sample, up to a hundred times a second: shown at a pace a person can read.
    for (FloatEdit* live : box->findChildren<FloatEdit*>()) live->paceDisplay();
    for (IntSpin* live : box->findChildren<IntSpin*>()) live->paceDisplay();
    // The peaks are kept for the chart's labels only.
    for (FloatField* hidden : {&graph.veMaxTq, &graph.veMaxHP}) {
        // Each peak field still gets a widget, created and hidden and never added to the grid.
        QWidget* widget = makeFieldWidget(*hidden, box);
        widget->hide();
    }
    return box;
}

QWidget* EnginePage::createStartStopGroup(QWidget* parent) {
    GraphFields& graph = model_.fields().graph;
    auto* box = new QGroupBox(toQt(graph.gbGraphStartStop.caption()), parent);
    box->setObjectName(toQt(graph.gbGraphStartStop.name()));
    QGridLayout* grid = denseGrid(box);
    int row = 0;
    // Captures row by reference and increments it, so each call fills the next grid row.
    auto boxWithValue = [&](CheckField& check, Field& value, int width, const QString& unit) {
        grid->addWidget(makeFieldWidget(check, box), row, 0);
        grid->addWidget(compactFieldWidget(value, box, width), row, 1);
        grid->addWidget(new QLabel(unit, box), row, 2);
        ++row;
    };
    // A checkbox without a value spans all three columns.
    auto plainBox = [&](CheckField& check) { grid->addWidget(makeFieldWidget(check, box), row++, 0, 1, 3); };
    boxWithValue(graph.cGraphStartSpeed, graph.veGraphStartSpeed, 56, QStringLiteral("km/h"));
    boxWithValue(graph.cGraphStartRPM, graph.veGraphStartRPM, 56, QStringLiteral("RPMs"));
    plainBox(graph.cGraphStartGas);
    plainBox(graph.cGraphStartGreen);
    boxWithValue(graph.cGraphStartGear, graph.veStartGear, 40, QStringLiteral("gear"));
    boxWithValue(graph.cGraphStopRPM, graph.veGraphStopRPM, 56, QStringLiteral("RPM below redline"));
    plainBox(graph.cGraphStopDecel);
    plainBox(graph.cGraphStopBrake);
    plainBox(graph.cGraphStopFinished);
    return box;
}

QWidget* EnginePage::createGraphControls(QWidget* parent) {
    GraphFields& graph = model_.fields().graph;
    auto* panel = new QWidget(parent);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(4);
    grid->addWidget(makeFieldWidget(graph.cSi, panel), 0, 0, 1, 3);
    grid->addWidget(makeFieldWidget(graph.cGraphReading, panel), 1, 0, 1, 3);
    auto* intervalCaption = new QLabel(QStringLiteral("Interval:"), panel);
    // A plain label is used for this caption rather than fieldCaption, so the field's hint is
    // copied to it by hand.
    intervalCaption->setToolTip(toQt(graph.seGraphReadInterval.hint()));
    grid->addWidget(intervalCaption, 2, 0);
    grid->addWidget(compactFieldWidget(graph.seGraphReadInterval, panel, 56), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms"), panel), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("X:"), panel), 3, 0);
    // The axis choosers span columns 1 and 2, as they have no unit column.
    grid->addWidget(compactFieldWidget(graph.cbGraphX, panel, 96), 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Y:"), panel), 4, 0);
    grid->addWidget(compactFieldWidget(graph.cbGraphY, panel, 96), 4, 1, 1, 2);
    return panel;
}

}  // namespace gw
