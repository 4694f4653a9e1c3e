/*
 * Shows the runs kept in RunHistory as table rows and passes the user's changes back to it.
 * rebuild recreates every row whenever the history calls its listener or the cSi field changes
 * value. It keeps the selection by run number, which each name cell stores under kNumberRole. Tick
 * boxes and renames arrive through itemChanged, and the rebuilding_ flag keeps rebuild's own
 * changes from being taken as edits. Delete and the context menu remove runs directly, while
 * saving, loading and clearing are only emitted as signals for the owner.
 */
#include "ui/runs_table.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace gw {
namespace {

// The order matches the header labels, and ColumnCount sets the table width. RpmColumn to
// ChangeColumn must stay adjacent and last, because rebuild indexes its four texts by column -
// RpmColumn.
enum Column { ShowColumn, NameColumn, RpmColumn, TorqueColumn, PowerColumn, ChangeColumn, ColumnCount };
// The name cell of each row holds its run's number under this role, so selection, edits and the
// menu map a row back to its run whatever position it has.
constexpr int kNumberRole = Qt::UserRole;

QColor toQColor(const ChartColour& colour) { return {colour.red, colour.green, colour.blue}; }

// The run on the chart is drawn in the current run's blue and red; the others in their own colour.
QIcon swatch(const Run& run, bool onChart) {
    // The transparent fill leaves a one-pixel margin: on the chart the swatch is a 5-wide blue
    // half at x 1 to 5 and a red half at x 6 to 10, otherwise one 10 by 10 square.
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (onChart) {
        painter.fillRect(1, 1, 5, 10, toQColor(chart_colour::Blue));
        painter.fillRect(6, 1, 5, 10, toQColor(chart_colour::Red));
    } else {
        painter.fillRect(1, 1, 10, 10, toQColor(run.colour));
    }
    return QIcon(picture);
}

}  // namespace

RunsTable::RunsTable(RunHistory& runs, GraphFields& fields, QWidget* parent)
    : QTableWidget(0, ColumnCount, parent), runs_(runs), fields_(fields) {
    setObjectName(QStringLiteral("tblRuns"));
    setHorizontalHeaderLabels({QString(), QStringLiteral("Run"), QStringLiteral("RPM"), QStringLiteral("Max Tq"),
                               QStringLiteral("Max HP"), QStringLiteral("Change")});
    horizontalHeaderItem(RpmColumn)->setToolTip(QStringLiteral("The engine speeds the run covers"));
    horizontalHeaderItem(ChangeColumn)->setToolTip(QStringLiteral("Peaks against the dyno run before"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 3);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(ShowColumn, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    for (int column : {RpmColumn, TorqueColumn, PowerColumn, ChangeColumn}) {
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setToolTip(QStringLiteral("Kept runs: tick to show behind the chart, double-click a name to rename, Delete "
                              "to remove; right-click to save, load or clear runs."));
    connect(this, &QTableWidget::itemChanged, this, &RunsTable::itemEdited);
    // The id is kept so the destructor can take back this callback, which captures this.
    listener_ = runs_.addListener([this] { rebuild(); });
    // Only value changes count, because the unit switch alters the power header and every peak and
    // delta text.
    observers_.emplace_back(fields_.cSi, [this](Field&, FieldChange change) {
        if (change == FieldChange::Value) rebuild();
    });
    rebuild();
}

RunsTable::~RunsTable() { runs_.removeListener(listener_); }

// With SingleSelection and SelectRows, any selected item lies in the selected row, so the first
// one is enough to find its name cell.
int RunsTable::selectedRun() const {
    const QList<QTableWidgetItem*> items = selectedItems();
    return items.isEmpty() ? 0 : item(items.front()->row(), NameColumn)->data(kNumberRole).toInt();
}

void RunsTable::rebuild() {
    // Guards itemEdited for as long as the cells are being replaced.
    rebuilding_ = true;
    // This is read before any cell is replaced. It is kept as a run number rather than a row, so
    // the same run is selected again even if its row has moved.
    const int selected = selectedRun();
    const bool si = fields_.cSi.checked();
    // The power column says the unit its cells hold.
    horizontalHeaderItem(PowerColumn)->setText(si ? QStringLiteral("Max kW") : QStringLiteral("Max HP"));
    const std::vector<Run>& runs = runs_.runs();
    // With 3 rows and 4 runs this is true, so the table scrolls to the new last row below.
    const bool added = static_cast<int>(runs.size()) > rowCount();
    // Drops the rows of removed runs or adds empty ones; every remaining cell is replaced below.
    setRowCount(static_cast<int>(runs.size()));
    int row = 0;
    for (const Run& run : runs) {
        const bool onChart = runs_.onChart() == run.number;
        auto* show = new QTableWidgetItem(swatch(run, onChart), QString());
        // Without ItemIsEditable only the tick box can change, while the name cell keeps the
        // default flags so a double-click can rename it.
        show->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        show->setCheckState(run.visible ? Qt::Checked : Qt::Unchecked);
        show->setToolTip(QStringLiteral("Show this run behind the chart"));
        setItem(row, ShowColumn, show);
        auto* name = new QTableWidgetItem(QString::fromStdString(run.name));
        name->setData(kNumberRole, run.number);
        QFont font = name->font();
        font.setBold(onChart);
        name->setFont(font);
        setItem(row, NameColumn, name);
        const auto torque = maxTorque(run);
        const auto power = maxPower(run);
        const auto delta = runs_.deltaToPrevious(run.number);
        // A missing peak shows an en dash, but a missing delta leaves its cell blank.
        const QString none = QStringLiteral("\u2013");
        const auto range = rpmRange(run);
        // The unit is in the column's title.
        const QString rangeText =
            range ? QString::fromStdString(rpmRangeText(*range)).remove(QStringLiteral(" RPM")) : none;
        const std::array<QString, 4> cells = {
            rangeText,
            torque ? QString::fromStdString(torquePeakText(*torque, si)) : none,
            power ? QString::fromStdString(powerPeakText(*power, si)) : none,
            delta ? QString::fromStdString(deltaText(*delta, si)) : QString(),
        };
        // Columns 2 to 5 take the texts 0 to 3 and are read-only, selectable cells.
        for (int column = RpmColumn; column < ColumnCount; ++column) {
            auto* cell = new QTableWidgetItem(cells[static_cast<std::size_t>(column - RpmColumn)]);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(row, column, cell);
        }
        if (run.number == selected) selectRow(row);
        ++row;
    }
    rebuilding_ = false;
    // A new run is the one to look at: the table scrolls to it, whatever was selected.
    if (!runs.empty() && (added || selected == 0)) scrollToBottom();
}

// The run's number always comes from the row's name cell, whichever column changed; other columns
// are not editable, so they never get here.
void RunsTable::itemEdited(QTableWidgetItem* edited) {
    if (rebuilding_) return;
    const int number = item(edited->row(), NameColumn)->data(kNumberRole).toInt();
    if (edited->column() == ShowColumn) {
        runs_.setVisible(number, edited->checkState() == Qt::Checked);
    } else if (edited->column() == NameColumn) {
        // "  Run 3 " is stored as "Run 3"; a name of only spaces counts as empty.
        const QString name = edited->text().trimmed();
        if (name.isEmpty()) {
            rebuild();  // a run keeps a name
        } else {
            runs_.rename(number, name.toStdString());
        }
    }
}

void RunsTable::keyPressEvent(QKeyEvent* event) {
    // The key is ignored while a name is being edited, so Delete still removes characters there;
    // without a selection the base class handles it.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState && selectedRun() != 0) {
        // Removing a run makes the history call its listener, so the row disappears through
        // rebuild.
        runs_.remove(selectedRun());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void RunsTable::contextMenuEvent(QContextMenuEvent* event) {
    // indexAt expects viewport coordinates; a click on the header or below the last row gives an
    // invalid index and thus number 0.
    const QModelIndex at = indexAt(viewport()->mapFrom(this, event->pos()));
    if (at.isValid()) selectRow(at.row());
    const int number = at.isValid() ? item(at.row(), NameColumn)->data(kNumberRole).toInt() : 0;
    QMenu menu(this);
    QAction* save = menu.addAction(QStringLiteral("Save run..."));
    QAction* remove = menu.addAction(QStringLiteral("Delete run"));
    save->setEnabled(number != 0);
    remove->setEnabled(number != 0);
    menu.addSeparator();
    QAction* load = menu.addAction(QStringLiteral("Load run..."));
    QAction* clear = menu.addAction(QStringLiteral("Clear runs"));
    clear->setEnabled(!runs_.runs().empty());
    // exec blocks until the menu closes; dismissing it returns null, which matches no action.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == save) Q_EMIT saveRequested(number);
    // Deleting acts on RunHistory here, while save, load and clear are left to the owner through
    // signals.
    if (chosen == remove) runs_.remove(number);
    if (chosen == load) Q_EMIT loadRequested();
    if (chosen == clear) Q_EMIT clearRequested();
}

}  // namespace gw
