// The second page, `tabEngine`: the engine of the car being driven (or shown in the garage), the
// power overwrite, "Freeze car!", and the graph with its chart, live data and presets.
#pragma once

#include <QWidget>

#include "app/window_model.h"

namespace gw {

class ChartPanel;
class ChartView;

class EnginePage : public QWidget {
    Q_OBJECT
public:
    EnginePage(WindowModel& model, QWidget* parent);

    ChartView* chartView() const;
    // The chart with its runs table under it.
    ChartPanel* chartPanel() const { return chart_; }

private:
    QWidget* createEngineGroup();
    QWidget* createPowerGroup(QWidget* parent);
    QWidget* createGraphGroup();
    QWidget* createLiveDataGroup(QWidget* parent);
    QWidget* createStartStopGroup(QWidget* parent);
    QWidget* createGraphControls(QWidget* parent);

    WindowModel& model_;
    ChartPanel* chart_ = nullptr;
};

}  // namespace gw
