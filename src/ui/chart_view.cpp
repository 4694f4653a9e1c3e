/*
 * Draws the engine chart into a cached QImage and copies it to the screen on paint. Model
 * notifications, run-history changes and graph-field changes only mark work and start a 16 ms
 * single-shot timer. frame() then lays out the plot and scales, and either redraws the whole
 * picture or adds only the segments added since the last frame. The bounds of what it drew are
 * collected in dirty_, so the following update covers just that area. Runs behind are fetched from
 * RunHistory for the current layout and cached until the layout or the history changes. The peak
 * labels are child QLabels, refreshed through DisplayPace and moved to the plot corner that covers
 * the fewest points.
 */
#include "ui/chart_view.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "graph/dyno_units.h"
#include "ui/field_widgets.h"

namespace gw {
namespace {

// Each timer shot draws one frame, and points that arrive in between are drawn together by it.
constexpr int kFrameMilliseconds = 16;  // at most about 60 frames a second
constexpr double kCurrentPen = 2.0;
constexpr double kBehindPen = 1.5;
// An alpha of 120 out of 255 is what makes the runs behind faint.
constexpr int kBehindAlpha = 120;

// A colour between the palette's background and text: grid lines and the frame stay faint on a light
// and on a dark theme alike.
QColor blend(const QColor& background, const QColor& text, double share) {
    // A share of 0 gives the background and 1 gives the text colour. For example, share 0.5
    // between 255 and 0 gives lround(127.5) = 128.
    const auto mix = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return {mix(background.red(), text.red()), mix(background.green(), text.green()), mix(background.blue(), text.blue())};
}

QColor toQColor(const ChartColour& colour, int alpha = 255) {
    return {colour.red, colour.green, colour.blue, alpha};
}

// Time, speed and engine speed are never below zero; their axes start at 0 at the lowest.
bool cannotBeNegative(int quantity) {
    // Only these three quantities pin their axis at zero; any other quantity may scale below it.
    return quantity == static_cast<int>(GraphQuantity::Time) || quantity == static_cast<int>(GraphQuantity::Speed) ||
           quantity == static_cast<int>(GraphQuantity::Rpm);
}

// These four fields decide which runs are behind and how they are scaled, so any other difference
// does not refetch them.
bool sameLayout(const ChartCsvLayout& a, const ChartCsvLayout& b) {
    return a.dyno == b.dyno && a.si == b.si && a.xQuantity == b.xQuantity && a.yQuantity == b.yQuantity;
}

// A kept dyno run is in Nm and kW; the chart may show lbft and bhp.
double shownY(const ChartCsvLayout& layout, std::size_t series, double y) {
    // Series 0 is converted by kLbftPerNm and series 1 by kBhpPerKw; values outside a dyno, or in
    // SI, pass through unchanged.
    if (!layout.dyno || layout.si) return y;
    return y * static_cast<double>(series == 0 ? kLbftPerNm : kBhpPerKw);
}

}  // namespace

void ChartView::Extent::add(double x, double y) {
    // The first point sets both ends of each range; after that the ranges only widen.
    if (empty) {
        *this = {false, x, x, y, y};
        return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

// Adding the other extent's two corners is enough, because each bound is kept per axis. An empty
// other extent leaves this one unchanged.
void ChartView::Extent::add(const Extent& other) {
    if (other.empty) return;
    add(other.minX, other.minY);
    add(other.maxX, other.maxY);
}

ChartView::ChartView(ChartModel& model, RunHistory& runs, GraphFields& fields, QWidget* parent)
    : QWidget(parent), model_(model), runs_(runs), fields_(fields) {
    setObjectName(QStringLiteral("Chart"));
    // Every paint copies pixels from picture_ over the whole area it paints, so Qt need not clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Single-shot: the timer runs again only when scheduleFrame starts it, so an idle chart draws
    // nothing.
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(kFrameMilliseconds);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { frame(); });

    labelPace_ = new DisplayPace([this] { showPeakLabels(); }, this);
    maxTorque_ = new QLabel(this);
    maxTorque_->setObjectName(QStringLiteral("lMaxTq"));
    maxPower_ = new QLabel(this);
    maxPower_->setObjectName(QStringLiteral("lMaxHP"));
    for (QLabel* label : {maxTorque_, maxPower_}) {
        // No background of its own: where it stands, it must not hide a curve either.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAutoFillBackground(false);
        label->setForegroundRole(QPalette::Text);
        label->hide();
    }
    // Replays the model's current texts through the same path as change notifications.
    // RightAxisTitle and SourceLabel are left out because textChanged ignores them.
    for (ChartText which : {ChartText::Title, ChartText::LeftAxisTitle, ChartText::BottomAxisTitle,
                            ChartText::MaxTorqueLabel, ChartText::MaxPowerLabel}) {
        textChanged(which, model_.text(which));
    }
    // What the model holds already (the window may be made after a run started).
    for (ChartSeriesId id : {ChartSeriesId::Series1, ChartSeriesId::Series2}) {
        // The extents are seeded from points already held, while drawn_ stays 0, so the first
        // frame draws all of them.
        for (const ChartPoint& point : model_.series(id).points()) extents_[static_cast<std::size_t>(id)].add(point.x, point.y);
    }
    model_.addObserver(this);
    // Any history change refetches the runs behind and forces a whole frame.
    runsListener_ = runs_.addListener([this] {
        behindStale_ = true;
        scheduleFrame(true);
    });
    // These four fields feed chartCsvLayout in frame(). Only a change of value schedules a frame;
    // other kinds of field change are ignored.
    for (Field* field : std::initializer_list<Field*>{&fields_.cSi, &fields_.rgGraphType, &fields_.cbGraphX, &fields_.cbGraphY}) {
        fieldObservers_.emplace_back(*field, [this](Field&, FieldChange change) {
            if (change == FieldChange::Value) scheduleFrame(true);
        });
    }
}

// The model and the history were given this view; unregistering keeps either from calling back
// into it once it is destroyed.
ChartView::~ChartView() {
    model_.removeObserver(this);
    runs_.removeListener(runsListener_);
}

QString ChartView::bottomTitle() const { return bottomAxisTitle_; }
QString ChartView::leftTitle() const { return leftAxisTitle_; }

void ChartView::pointInserted(ChartSeriesId id, std::size_t position, const ChartPoint& point) {
    const auto index = static_cast<std::size_t>(id);
    extents_[index].add(point.x, point.y);
    // A point before those drawn moves the line between them: the picture is drawn again.
    scheduleFrame(position < drawn_[index]);
}

void ChartView::seriesCleared(ChartSeriesId id) {
    const auto index = static_cast<std::size_t>(id);
    // An emptied series no longer counts toward the scale; with drawn_ at 0, a whole frame is
    // forced.
    extents_[index] = Extent{};
    drawn_[index] = 0;
    scheduleFrame(true);
}

void ChartView::textChanged(ChartText which, const std::string& text) {
    const QString shown = toQtLines(text);
    switch (which) {
        case ChartText::Title: title_ = shown; break;
        case ChartText::LeftAxisTitle: leftAxisTitle_ = shown; break;
        case ChartText::BottomAxisTitle: bottomAxisTitle_ = shown; break;
        // Both curves share the left axis; there is no right one to title.
        case ChartText::RightAxisTitle: return;
        // The engine page shows it beside the chart.
        case ChartText::SourceLabel: return;
        case ChartText::MaxTorqueLabel:
        case ChartText::MaxPowerLabel:
            (which == ChartText::MaxTorqueLabel ? maxTorqueText_ : maxPowerText_) = shown;
            // An emptied label (a reset) goes at once.
            if (shown.isEmpty()) {
                showPeakLabels();
            } else {
                labelPace_->request();
            }
            return;
    }
    // Titles change the plot's margins, so the picture is redrawn whole.
    scheduleFrame(true);
}

void ChartView::showPeakLabels() {
    for (const auto& [label, text] : {std::pair{maxTorque_, &maxTorqueText_}, std::pair{maxPower_, &maxPowerText_}}) {
        // An unchanged label is skipped, which avoids a resize on every paced call.
        if (label->text() == *text) continue;
        label->setText(*text);
        label->adjustSize();
    }
    placeLabels();
}

void ChartView::scheduleFrame(bool whole) {
    // The whole-frame request sticks until drawWhole clears it. A running timer is not restarted,
    // so a steady stream of points still gets one frame every 16 ms instead of being postponed.
    wholeDue_ = wholeDue_ || whole;
    if (!frameTimer_.isActive()) frameTimer_.start();
}

void ChartView::flush() {
    labelPace_->flush();
    // Used before a grab: it also draws when no picture exists yet. Pending labels are flushed
    // first, so placeLabels sees their final sizes.
    if (frameTimer_.isActive() || wholeDue_ || picture_.isNull()) frame();
}

void ChartView::frame(bool repaint) {
    // A frame called directly, from flush or paint, cancels the pending timer shot.
    frameTimer_.stop();
    const ChartCsvLayout layout = chartCsvLayout(fields_);
    // A change of units, preset or axis quantities marks the runs behind stale, because which runs
    // qualify depends on the layout.
    if (!sameLayout(layout, layout_)) {
        layout_ = layout;
        behindStale_ = true;
    }
    if (behindStale_) updateBehind();
    const AxisScale oldX = xScale_;
    const AxisScale oldY = yScale_;
    const QRectF oldPlot = plot_;
    layOut(size());
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
    // A new scale, plot rectangle or pixel size makes the pixels already drawn wrong, so drawing
    // only the new segments is not possible.
    if (picture_.size() != pixels || !(xScale_ == oldX) || !(yScale_ == oldY) || plot_ != oldPlot) wholeDue_ = true;
    const bool wholeFrame = wholeDue_;
    if (wholeDue_) {
        // The image is reallocated only on a size change; the device pixel ratio keeps painting in
        // logical coordinates.
        if (picture_.size() != pixels) {
            picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            picture_.setDevicePixelRatio(ratio);
        }
        drawWhole();
    } else {
        drawNew();
    }
    ++frames_;
    placeLabels();
    // A frame drawn from paintEvent passes false, since calling update() there would only queue
    // another paint.
    if (!repaint) return;
    if (wholeFrame) {
        dirty_ = QRectF();
        update();
    } else if (!dirty_.isEmpty()) {
        // Only the new segments, with room for the pen's width and its round ends.
        update(dirty_.toAlignedRect().adjusted(-3, -3, 3, 3));
        dirty_ = QRectF();
    }
}

void ChartView::updateBehind() {
    behindStale_ = false;
    behind_ = runs_.behind(layout_);
    behindExtent_ = Extent{};
    for (const Run* run : behind_) {
        for (std::size_t s = 0; s < 2; ++s) {
            for (const ChartPoint& point : s == 0 ? run->series1 : run->series2) {
                // The y values of runs behind go through shownY, so their extent is in the units
                // the axis shows.
                behindExtent_.add(point.x, shownY(layout_, s, point.y));
            }
        }
    }
    wholeDue_ = true;
}

void ChartView::layOut(const QSize& size) {
    Extent all = behindExtent_;
    all.add(extents_[0]);
    all.add(extents_[1]);
    if (all.empty) {
        // An empty chart still shows a scale a run will fill.
        all = {false, 0.0, layout_.dyno ? 8000.0 : 10.0, 0.0, 100.0};
    }
    const bool xPositive = cannotBeNegative(layout_.xQuantity);
    // On a dyno the y axis holds torque and power, and cannotBeNegative is not checked for it.
    const bool yPositive = !layout_.dyno && cannotBeNegative(layout_.yQuantity);

    const QFontMetricsF metrics(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold);
    const double margin = 6.0;
    // The title counts its lines: a two-line title takes two bold line heights plus 6.
    const double titleHeight = title_.isEmpty() ? 0.0 : boldMetrics.height() * (title_.count('\n') + 1) + 6.0;
    // The legend has a line of its own under the title.
    legendTop_ = margin + titleHeight;
    // The legend row is reserved under the same condition drawLegend uses to have entries: a dyno
    // layout or runs behind.
    const double legendHeight = (layout_.dyno || !behind_.empty()) ? metrics.height() + 2.0 : 0.0;
    // The extra half line above the plot leaves room for the top tick label, which is centred on
    // its tick.
    const double top = legendTop_ + legendHeight + metrics.height() / 2.0;
    const double bottom = size.height() - margin - metrics.height() - 4.0 -
                          (bottomAxisTitle_.isEmpty() ? 0.0 : boldMetrics.height() + 2.0);
    const double leftTitle = leftAxisTitle_.isEmpty() ? 0.0 : boldMetrics.height() + 4.0;

    // Twice: the labels' width depends on the scale, the scale's steps on the width left.
    double left = margin + leftTitle + 40.0;
    double right = size.width() - margin - 16.0;
    // The first pass guesses 40 px of y labels. The second pass uses the widest real y label plus
    // 6, and half of the last x label as the right margin. For example, a widest label of 25 px
    // puts left at margin + title + 31.
    for (int pass = 0; pass < 2; ++pass) {
        const double plotWidth = std::max(20.0, right - left);
        const double plotHeight = std::max(20.0, bottom - top);
        // The target is one tick per 90 px across and one per 40 px down, with at least 2. A 450
        // px wide plot asks for 5.
        xScale_ = niceScale(all.minX, all.maxX, xPositive, std::max(2, static_cast<int>(plotWidth / 90.0)));
        yScale_ = niceScale(all.minY, all.maxY, yPositive, std::max(2, static_cast<int>(plotHeight / 40.0)));
        double labelWidth = 0.0;
        for (const double tick : yScale_.ticks()) {
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::fromStdString(yScale_.label(tick))));
        }
        left = margin + leftTitle + labelWidth + 6.0;
        const QString lastX = QString::fromStdString(xScale_.label(xScale_.high));
        right = size.width() - margin - std::max(8.0, metrics.horizontalAdvance(lastX) / 2.0);
    }
    // Rounded so the frame and grid lines fall on whole pixels while antialiasing is off.
    plot_ = QRectF(QPointF(std::round(left), std::round(top)), QPointF(std::round(right), std::round(bottom)));
}

QPointF ChartView::toPixel(double x, double y) const {
    const double px = plot_.left() + (x - xScale_.low) / (xScale_.high - xScale_.low) * plot_.width();
    // Widget y grows downward, so the low end of the scale maps to the plot's bottom edge.
    const double py = plot_.bottom() - (y - yScale_.low) / (yScale_.high - yScale_.low) * plot_.height();
    return {px, py};
}

void ChartView::drawWhole() {
    const QColor background = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::Text);
    const QColor grid = blend(background, ink, 0.12);
    const QColor frame = blend(background, ink, 0.45);
    picture_.fill(background);
    QPainter painter(&picture_);
    // Antialiasing is off for crisp grid lines and text; it is turned on again just for the
    // curves.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetricsF metrics(font());
    QFont bold = font();
    bold.setBold(true);

    painter.setFont(bold);
    painter.setPen(ink);
    if (!title_.isEmpty()) {
        painter.drawText(QRectF(0, 4, width(), plot_.top()), Qt::AlignHCenter | Qt::AlignTop, title_);
    }
    painter.setFont(font());
    // Grid and tick labels.
    for (const double tick : xScale_.ticks()) {
        const double px = std::round(toPixel(tick, yScale_.low).x());
        painter.setPen(grid);
        painter.drawLine(QPointF(px, plot_.top()), QPointF(px, plot_.bottom()));
        painter.setPen(ink);
        const QString text = QString::fromStdString(xScale_.label(tick));
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(QPointF(px - w / 2.0, plot_.bottom() + 3.0 + metrics.ascent()), text);
    }
    for (const double tick : yScale_.ticks()) {
        const double py = std::round(toPixel(xScale_.low, tick).y());
        painter.setPen(grid);
        painter.drawLine(QPointF(plot_.left(), py), QPointF(plot_.right(), py));
        painter.setPen(ink);
        const QString text = QString::fromStdString(yScale_.label(tick));
        const double w = metrics.horizontalAdvance(text);
        // Each y label is right-aligned 4 px left of the plot and centred vertically on its tick.
        painter.drawText(QPointF(plot_.left() - 4.0 - w, py - metrics.height() / 2.0 + metrics.ascent()), text);
    }
    painter.setPen(frame);
    painter.drawRect(plot_);
    painter.setFont(bold);
    painter.setPen(ink);
    if (!bottomAxisTitle_.isEmpty()) {
        painter.drawText(QRectF(plot_.left(), plot_.bottom() + metrics.height() + 4.0, plot_.width(), metrics.height() + 6.0),
                         Qt::AlignHCenter | Qt::AlignTop, bottomAxisTitle_);
    }
    if (!leftAxisTitle_.isEmpty()) {
        painter.save();
        painter.translate(6.0, plot_.center().y());
        // Rotated by -90 degrees, so the left title reads upward and is centred on the plot's
        // height.
        painter.rotate(-90.0);
        painter.drawText(QRectF(-plot_.height() / 2.0, 0.0, plot_.height(), metrics.height() + 4.0),
                         Qt::AlignHCenter | Qt::AlignTop, leftAxisTitle_);
        painter.restore();
    }

    drawLegend(painter);

    painter.setRenderHint(QPainter::Antialiasing, true);
    // The clip sits 1 px inside the frame, so curves never paint over it.
    painter.setClipRect(plot_.adjusted(1, 1, -1, -1));
    drawBehind(painter);
    // Resetting drawn_ makes drawCurrent draw each series from its first point.
    drawn_ = {0, 0};
    drawCurrent(painter, ChartSeriesId::Series1, 0);
    drawCurrent(painter, ChartSeriesId::Series2, 0);
    // The request for a whole frame is cleared only here, once the entire picture is drawn.
    wholeDue_ = false;
    ++fullFrames_;
}

void ChartView::drawNew() {
    QPainter painter(&picture_);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(plot_.adjusted(1, 1, -1, -1));
    drawCurrent(painter, ChartSeriesId::Series1, drawn_[0]);
    drawCurrent(painter, ChartSeriesId::Series2, drawn_[1]);
}

void ChartView::drawCurrent(QPainter& painter, ChartSeriesId id, std::size_t from) {
    const auto index = static_cast<std::size_t>(id);
    const std::vector<ChartPoint>& points = model_.series(id).points();
    // drawn_ is updated before the early returns, so points count as drawn even when nothing new
    // is painted.
    drawn_[index] = points.size();
    if (points.size() <= from) return;
    // A single point has no segment, so it is drawn as a dot of radius kCurrentPen. Its zero-sized
    // dirty rectangle is widened by frame()'s 3 px margin.
    if (points.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(points.front().colour));
        painter.drawEllipse(toPixel(points.front().x, points.front().y), kCurrentPen, kCurrentPen);
        dirty_ |= QRectF(toPixel(points.front().x, points.front().y), QSizeF(0, 0));
        painter.setBrush(Qt::NoBrush);
        return;
    }
    // Each segment has the colour of the point it leads to; runs of one colour are one polyline.
    std::size_t start = from == 0 ? 0 : from - 1;
    QPolygonF line;
    while (start + 1 < points.size()) {
        const ChartColour colour = points[start + 1].colour;
        line.clear();
        line << toPixel(points[start].x, points[start].y);
        std::size_t i = start + 1;
        // Points coloured A, B, B, C give the polyline 0-1-2 in B, then start becomes 2 and the
        // segment 2-3 is drawn in C.
        for (; i < points.size() && points[i].colour == colour; ++i) line << toPixel(points[i].x, points[i].y);
        painter.setPen(QPen(toQColor(colour), kCurrentPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(line);
        dirty_ |= line.boundingRect();
        start = i - 1;
    }
}

void ChartView::drawBehind(QPainter& painter) {
    for (const Run* run : behind_) {
        const QColor colour = toQColor(run->colour, kBehindAlpha);
        for (std::size_t s = 0; s < 2; ++s) {
            const std::vector<ChartPoint>& points = s == 0 ? run->series1 : run->series2;
            QPolygonF line;
            line.reserve(static_cast<qsizetype>(points.size()));
            // The runs behind are redrawn in full on each whole frame and never drawn
            // incrementally.
            for (const ChartPoint& point : points) line << toPixel(point.x, shownY(layout_, s, point.y));
            // Power dashed, so the two curves of a run behind tell apart without its colours.
            painter.setPen(QPen(colour, kBehindPen, s == 0 ? Qt::SolidLine : Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(line);
        }
    }
}

void ChartView::placeLabels() {
    // A label with empty text is hidden; with both hidden, nothing is placed.
    maxTorque_->setVisible(!maxTorque_->text().isEmpty());
    maxPower_->setVisible(!maxPower_->text().isEmpty());
    if (maxTorque_->isHidden() && maxPower_->isHidden()) return;
    const QSize block(std::max(maxTorque_->width(), maxPower_->width()), maxTorque_->height() + maxPower_->height());
    // The corner of the plot where the labels cover the fewest points of any curve; a dyno pull climbs
    // from the lower left, so the upper left is where they usually go.
    const QRect inner = plot_.toAlignedRect().adjusted(8, 6, -8, -6);
    const std::array<QRect, 4> corners = {
        QRect(inner.topLeft(), block),
        QRect(QPoint(inner.right() - block.width(), inner.top()), block),
        QRect(QPoint(inner.right() - block.width(), inner.bottom() - block.height()), block),
        QRect(QPoint(inner.left(), inner.bottom() - block.height()), block),
    };
    std::array<std::size_t, 4> covered{};
    const auto count = [&](double x, double y) {
        const QPointF at = toPixel(x, y);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // Each point counts against every corner it falls in, with the corners padded by 3 px.
            if (corners[i].adjusted(-3, -3, 3, 3).contains(at.toPoint())) ++covered[i];
        }
    };
    for (ChartSeriesId id : {ChartSeriesId::Series1, ChartSeriesId::Series2}) {
        for (const ChartPoint& point : model_.series(id).points()) count(point.x, point.y);
    }
    for (const Run* run : behind_) {
        for (std::size_t s = 0; s < 2; ++s) {
            for (const ChartPoint& point : s == 0 ? run->series1 : run->series2) count(point.x, shownY(layout_, s, point.y));
        }
    }
    // min_element keeps the first of equal counts, so ties go in the order upper left, upper
    // right, lower right, lower left.
    const auto best = static_cast<std::size_t>(std::min_element(covered.begin(), covered.end()) - covered.begin());
    maxTorque_->move(corners[best].topLeft());
    maxPower_->move(corners[best].topLeft() + QPoint(0, maxTorque_->height()));
    labelCorner_ = static_cast<int>(best);
}

void ChartView::drawLegend(QPainter& painter) {
    // Which colour is which: the current dyno run's torque and power, and the faint runs kept behind it.
    struct Entry {
        QString text;
        QColor colour;
        Qt::PenStyle style;
    };
    std::vector<Entry> entries;
    if (layout_.dyno) {
        entries.push_back({QStringLiteral("Torque"), toQColor(chart_colour::Blue), Qt::SolidLine});
        entries.push_back({QStringLiteral("Power"), toQColor(chart_colour::Red), Qt::SolidLine});
    }
    if (!behind_.empty()) {
        // The faint swatch uses the same 0.45 blend as the plot frame.
        const QColor faint = blend(palette().color(QPalette::Base), palette().color(QPalette::Text), 0.45);
        entries.push_back({layout_.dyno ? QStringLiteral("Faint: earlier runs (power dashed)")
                                        : QStringLiteral("Faint: earlier runs"),
                           faint, layout_.dyno ? Qt::DashLine : Qt::SolidLine});
    }
    legend_.clear();
    if (entries.empty()) return;
    const QFontMetricsF metrics(font());
    constexpr double kSwatch = 18.0;
    // Entries are placed from the plot's right edge leftward and walked in reverse, so prepending
    // leaves legend_ in left-to-right order.
    double x = plot_.right();
    const double y = legendTop_ + metrics.ascent();
    painter.setFont(font());
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const double textWidth = metrics.horizontalAdvance(entry->text);
        x -= textWidth;
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QPointF(x, y), entry->text);
        // Each swatch is 18 px wide with a 4 px gap before its text, and 12 px separate one entry
        // from the next.
        x -= kSwatch + 4.0;
        painter.setPen(QPen(entry->colour, 2.0, entry->style));
        painter.drawLine(QPointF(x, y - metrics.ascent() / 2.0 + 1.0), QPointF(x + kSwatch, y - metrics.ascent() / 2.0 + 1.0));
        legend_.prepend(entry->text);
        x -= 12.0;
    }
}

void ChartView::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
    // Covers a grab, a first show, or a resize that comes before the timer fires: the picture is
    // brought up to date before it is copied.
    if (frameTimer_.isActive() || wholeDue_ || picture_.size() != pixels) {
        // A grab or a first show draws what is pending at once.
        frame(false);
    }
    QPainter painter(this);
    const QRectF area = event->rect();
    // The event's rectangle is in logical pixels; scaling it by the ratio gives the matching
    // source area in picture_.
    painter.drawImage(area, picture_,
                      QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
}

void ChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scheduleFrame(true);
}

}  // namespace gw
