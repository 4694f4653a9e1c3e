#include "ui/chart_view.h"

#include <QChart>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPixmap>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "ui/field_widgets.h"

namespace gw {
namespace {

QColor toQColor(const ChartColour& colour) { return {colour.red, colour.green, colour.blue}; }

// Axes get a little room around the data so the curve does not run along the frame.
std::pair<double, double> padded(double low, double high) {
    if (low == high) return {low - 1.0, high + 1.0};
    const double margin = (high - low) * 0.05;
    return {low - margin, high + margin};
}

}  // namespace

ChartView::ChartView(ChartModel& model, QWidget* parent) : QChartView(parent), model_(model) {
    setObjectName(QStringLiteral("Chart"));
    auto* chart = new QChart();
    chart->setBackgroundBrush(Qt::white);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    // Thousands grouped on the bottom axis ("#,##0") whatever the user's locale says.
    chart->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    chart->setLocalizeNumbers(true);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setInteractive(false);

    bottom_ = new QValueAxis(chart);
    bottom_->setLabelFormat(QStringLiteral("%.0f"));
    left_ = new QValueAxis(chart);
    left_->setLabelFormat(QStringLiteral("%.0f"));
    right_ = new QValueAxis(chart);
    right_->setLabelsVisible(false);
    right_->setGridLineVisible(false);
    chart->addAxis(bottom_, Qt::AlignBottom);
    chart->addAxis(left_, Qt::AlignLeft);
    chart->addAxis(right_, Qt::AlignRight);

    for (std::size_t i = 0; i < series_.size(); ++i) {
        auto* series = new QLineSeries(chart);
        series->setObjectName(i == 0 ? QStringLiteral("Series1") : QStringLiteral("Series2"));
        series->setPointLabelsFormat(QStringLiteral("@yPoint"));
        series->setPointsVisible(true);
        series->setMarkerSize(3.0);
        chart->addSeries(series);
        series->attachAxis(bottom_);
        series->attachAxis(i == 0 ? left_ : right_);
        series_[i] = series;
    }
    series_[1]->setName(QString::fromLatin1(ChartModel::kSeries2Title));

    maxTorque_ = new QLabel(this);
    maxTorque_->setObjectName(QStringLiteral("lMaxTq"));
    maxPower_ = new QLabel(this);
    maxPower_->setObjectName(QStringLiteral("lMaxHP"));
    for (QLabel* label : {maxTorque_, maxPower_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    }

    // What the model holds already (the window may be made after a run started).
    for (ChartSeriesId id : {ChartSeriesId::Series1, ChartSeriesId::Series2}) {
        const auto& points = model_.series(id).points();
        for (std::size_t i = 0; i < points.size(); ++i) pointInserted(id, i, points[i]);
    }
    for (ChartText which : {ChartText::Title, ChartText::LeftAxisTitle, ChartText::RightAxisTitle,
                            ChartText::BottomAxisTitle, ChartText::MaxTorqueLabel, ChartText::MaxPowerLabel}) {
        showText(which, model_.text(which));
    }
    fitAxes();
    model_.addObserver(this);
    connect(chart, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
}

ChartView::~ChartView() { model_.removeObserver(this); }

void ChartView::pointInserted(ChartSeriesId id, std::size_t position, const ChartPoint& point) {
    const auto index = static_cast<std::size_t>(id);
    QLineSeries* series = series_[index];
    const int at = static_cast<int>(position);
    const bool appended = at >= series->count();
    if (appended) {
        series->append(point.x, point.y);
    } else {
        series->insert(at, QPointF(point.x, point.y));
    }
    // A point placed before others moves their colours along with them.
    const auto& points = model_.series(id).points();
    const std::size_t last = appended ? position : points.size() - 1;
    for (std::size_t i = position; i <= last && i < points.size(); ++i) {
        series->setPointConfiguration(static_cast<int>(i), QXYSeries::PointConfiguration::Color,
                                      toQColor(points[i].colour));
    }
    if (position == 0 && points.size() == 1) series->setColor(toQColor(point.colour));

    Extent& extent = extents_[index];
    if (extent.empty) {
        extent = {false, point.x, point.x, point.y, point.y};
    } else {
        extent.minX = std::min(extent.minX, point.x);
        extent.maxX = std::max(extent.maxX, point.x);
        extent.minY = std::min(extent.minY, point.y);
        extent.maxY = std::max(extent.maxY, point.y);
    }
    fitAxes();
}

void ChartView::seriesCleared(ChartSeriesId id) {
    const auto index = static_cast<std::size_t>(id);
    series_[index]->clear();
    series_[index]->clearPointsConfiguration();
    extents_[index] = Extent{};
    fitAxes();
}

void ChartView::textChanged(ChartText which, const std::string& text) { showText(which, text); }

void ChartView::showText(ChartText which, const std::string& text) {
    const QString shown = toQtLines(text);
    switch (which) {
        case ChartText::Title:
            chart()->setTitle(shown);
            break;
        case ChartText::LeftAxisTitle:
            left_->setTitleText(shown);
            break;
        case ChartText::RightAxisTitle:
            // The right axis carries the power curve only; it shows neither labels nor a title.
            break;
        case ChartText::BottomAxisTitle:
            bottom_->setTitleText(shown);
            break;
        case ChartText::MaxTorqueLabel:
            maxTorque_->setText(shown);
            maxTorque_->adjustSize();
            break;
        case ChartText::MaxPowerLabel:
            maxPower_->setText(shown);
            maxPower_->adjustSize();
            break;
    }
    placeLabels();
}

void ChartView::fitAxes() {
    const Extent& first = extents_[0];
    const Extent& second = extents_[1];
    double minX = 0.0;
    double maxX = 1.0;
    if (!first.empty || !second.empty) {
        minX = first.empty ? second.minX : (second.empty ? first.minX : std::min(first.minX, second.minX));
        maxX = first.empty ? second.maxX : (second.empty ? first.maxX : std::max(first.maxX, second.maxX));
    }
    if (first.empty && second.empty) {
        // An empty chart still shows a scale a run will fill.
        bottom_->setRange(0.0, 10000.0);
    } else {
        const auto [lowX, highX] = padded(minX, maxX);
        bottom_->setRange(lowX, highX);
        bottom_->applyNiceNumbers();
    }
    if (first.empty) {
        left_->setRange(0.0, 100.0);
    } else {
        const auto [low, high] = padded(first.minY, first.maxY);
        left_->setRange(low, high);
        left_->applyNiceNumbers();
    }
    if (second.empty) {
        right_->setRange(0.0, 1.0);
    } else {
        const auto [low, high] = padded(second.minY, second.maxY);
        right_->setRange(low, high);
    }
}

void ChartView::placeLabels() {
    const QRectF plot = chart()->plotArea();
    const int left = static_cast<int>(plot.left()) + 8;
    const int top = static_cast<int>(plot.top()) + 6;
    maxTorque_->move(left, top);
    maxPower_->move(left, top + maxTorque_->height());
    maxTorque_->setVisible(!maxTorque_->text().isEmpty());
    maxPower_->setVisible(!maxPower_->text().isEmpty());
}

void ChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    placeLabels();
}

bool ChartView::saveImage(const QString& path, ChartImageFormat format) {
    const QPixmap picture = grab();
    return picture.save(path, format == ChartImageFormat::Bmp ? "BMP" : "PNG");
}

}  // namespace gw
