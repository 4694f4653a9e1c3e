// The engine page's chart, drawn with QPainter: the current run over up to four earlier runs, both
// dyno curves on the one left axis, round ticks, and the peak labels `lMaxTq` and `lMaxHP`. Points
// are sampled at the graph's interval but drawn at most 60 times a second, and a frame only draws the
// segments that are new; the whole picture is drawn again only when the scale, the size, a text or the
// runs behind change.
#pragma once

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <vector>

#include "fields/field.h"
#include "fields/graph_fields.h"
#include "graph/axis_scale.h"
#include "graph/chart_csv.h"
#include "graph/chart_model.h"
#include "app/window_model.h"
#include "graph/run_history.h"
#include "ui/display_pace.h"

class QLabel;

namespace gw {

class ChartView : public QWidget, private ChartObserver {
    Q_OBJECT
public:
    // `fields` say what is charted (preset, units, axis quantities).
    ChartView(ChartModel& model, RunHistory& runs, GraphFields& fields, QWidget* parent);
    ~ChartView() override;

    const AxisScale& bottomScale() const { return xScale_; }
    const AxisScale& leftScale() const { return yScale_; }
    QString bottomTitle() const;
    QString leftTitle() const;
    // Where the point (x, y) of the left axis's scale is drawn, in widget coordinates.
    QPointF pixelOf(double x, double y) const { return toPixel(x, y); }
    // The legend's entries as drawn, left to right; empty when there is nothing to tell apart.
    QStringList legend() const { return legend_; }
    // The corner of the plot the peak labels stand in: 0 upper left, then clockwise.
    int labelCorner() const { return labelCorner_; }
    // Draws what is pending now instead of at the next frame.
    void flush();
    // Frames drawn so far and how many of them drew the whole picture.
    std::size_t frames() const { return frames_; }
    std::size_t fullFrames() const { return fullFrames_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Extent {
        bool empty = true;
        double minX = 0.0;
        double maxX = 0.0;
        double minY = 0.0;
        double maxY = 0.0;
        void add(double x, double y);
        void add(const Extent& other);
    };

    void pointInserted(ChartSeriesId id, std::size_t position, const ChartPoint& point) override;
    void seriesCleared(ChartSeriesId id) override;
    void textChanged(ChartText which, const std::string& text) override;

    void scheduleFrame(bool whole);
    // `repaint`: ask for a paint afterwards (not from inside one).
    void frame(bool repaint = true);
    void updateBehind();
    void layOut(const QSize& size);
    void drawWhole();
    void drawNew();
    void drawCurrent(QPainter& painter, ChartSeriesId id, std::size_t from);
    void drawBehind(QPainter& painter);
    QPointF toPixel(double x, double y) const;
    void placeLabels();
    void drawLegend(QPainter& painter);
    void showPeakLabels();

    ChartModel& model_;
    RunHistory& runs_;
    GraphFields& fields_;
    std::size_t runsListener_ = 0;
    std::vector<ScopedObserver> fieldObservers_;

    ChartCsvLayout layout_;
    std::vector<const Run*> behind_;
    Extent behindExtent_;
    bool behindStale_ = true;
    std::array<Extent, 2> extents_{};
    // Points of each series already in the picture; a point put before them needs a whole frame.
    std::array<std::size_t, 2> drawn_{};

    AxisScale xScale_;
    AxisScale yScale_;
    QRectF plot_;
    QImage picture_;
    bool wholeDue_ = true;
    QTimer frameTimer_;
    std::size_t frames_ = 0;
    std::size_t fullFrames_ = 0;

    QString title_;
    QString leftAxisTitle_;
    QString bottomAxisTitle_;
    QLabel* maxTorque_ = nullptr;
    QLabel* maxPower_ = nullptr;
    // The peaks rise at nearly every sample of a pull; their labels follow at a readable pace.
    QString maxTorqueText_;
    QString maxPowerText_;
    DisplayPace* labelPace_ = nullptr;
    // What the frames since the last paint drew, in widget coordinates; a paint puts only that on
    // screen unless the whole picture changed.
    QRectF dirty_;
    QStringList legend_;
    int labelCorner_ = 0;
    double legendTop_ = 0.0;
};

}  // namespace gw
