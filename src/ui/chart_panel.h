// The chart with its table of runs under it: what the engine page shows, what "Save image" saves and
// what `gearwick --export-chart` draws.
#pragma once

#include <QWidget>

#include <string>

#include "fields/graph_fields.h"
#include "graph/chart_model.h"
#include "graph/run_history.h"
#include "app/window_model.h"

namespace gw {

class ChartView;
class RunsTable;

class ChartPanel : public QWidget {
    Q_OBJECT
public:
    ChartPanel(ChartModel& model, RunHistory& runs, GraphFields& fields, QWidget* parent);

    ChartView* view() const { return view_; }
    RunsTable* table() const { return table_; }
    // The chart and its runs table as they are on screen; false when the file could not be written.
    QImage image();
    bool saveImage(const QString& path, ChartImageFormat format);

private:
    ChartView* view_ = nullptr;
    RunsTable* table_ = nullptr;
};

// Writes the picture as every file is written: whole through a file beside it, never into a FIFO or
// over a read-only file. Empty on success, else why not.
std::string savePicture(const QImage& picture, const QString& path, ChartImageFormat format);

}  // namespace gw
