// The table of kept runs under the chart: a box to show or hide each run with its colour, its name
// (double-click to rename), its peaks and the difference to the run before. Delete removes the selected
// run; the context menu saves, loads and clears runs through the owner's signals.
#pragma once

#include <QTableWidget>

#include <vector>

#include "fields/field.h"
#include "fields/graph_fields.h"
#include "graph/run_history.h"

namespace gw {

class RunsTable : public QTableWidget {
    Q_OBJECT
public:
    RunsTable(RunHistory& runs, GraphFields& fields, QWidget* parent);
    ~RunsTable() override;

    RunHistory& runs() const { return runs_; }
    GraphFields& fields() const { return fields_; }

    // The run of the selected row, 0 for none.
    int selectedRun() const;

Q_SIGNALS:
    void saveRequested(int number);
    void loadRequested();
    void clearRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuild();
    void itemEdited(QTableWidgetItem* item);

    RunHistory& runs_;
    GraphFields& fields_;
    std::size_t listener_ = 0;
    std::vector<ScopedObserver> observers_;
    bool rebuilding_ = false;
};

}  // namespace gw
