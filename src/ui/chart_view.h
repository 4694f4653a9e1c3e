// The engine page's chart: a Qt Charts view that follows the graph's chart model point by point,
// with the peak labels `lMaxTq` and `lMaxHP` drawn on it. Points are appended as they come and the
// axes widened to take them; nothing is rebuilt while a run is drawn.
#pragma once

#include <QChartView>
#include <QColor>

#include <array>

#include "graph/chart_model.h"
#include "app/window_model.h"

class QLabel;
class QLineSeries;
class QValueAxis;

namespace gw {

class ChartView : public QChartView, private ChartObserver {
    Q_OBJECT
public:
    ChartView(ChartModel& model, QWidget* parent);
    ~ChartView() override;

    // The picture at the chart's on-screen size; false when the file could not be written.
    bool saveImage(const QString& path, ChartImageFormat format);

    QLineSeries* series(ChartSeriesId id) const { return series_[static_cast<std::size_t>(id)]; }
    QValueAxis* bottomAxis() const { return bottom_; }
    QValueAxis* leftAxis() const { return left_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Extent {
        bool empty = true;
        double minX = 0.0;
        double maxX = 0.0;
        double minY = 0.0;
        double maxY = 0.0;
    };

    void pointInserted(ChartSeriesId id, std::size_t position, const ChartPoint& point) override;
    void seriesCleared(ChartSeriesId id) override;
    void textChanged(ChartText which, const std::string& text) override;
    void showText(ChartText which, const std::string& text);
    void fitAxes();
    void placeLabels();

    ChartModel& model_;
    std::array<QLineSeries*, 2> series_{};
    std::array<Extent, 2> extents_{};
    QValueAxis* bottom_ = nullptr;
    QValueAxis* left_ = nullptr;
    QValueAxis* right_ = nullptr;
    QLabel* maxTorque_ = nullptr;
    QLabel* maxPower_ = nullptr;
};

}  // namespace gw
