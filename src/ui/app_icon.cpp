/*
 * Paints the application icon as an antialiased gear with a centre hole and an amber hub, drawn in
 * a 64-unit space scaled to each pixmap size, and collects seven sizes into one QIcon.
 */
#include "ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace gw {
namespace {

// Drawn on a 64-unit square, as the SVG is.
QPixmap paintGear(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below stay in the 64-unit square; for a 16-pixel pixmap the scale is 16/64 =
    // 0.25.
    painter.scale(size / 64.0, size / 64.0);

    constexpr int kTeeth = 10;
    constexpr double kOuter = 29.0;
    constexpr double kInner = 23.0;
    constexpr double kHole = 9.0;
    const QPointF centre(32.0, 32.0);
    QPainterPath gear;
    const double tooth = 2.0 * std::numbers::pi / kTeeth;
    bool first = true;
    for (int i = 0; i < kTeeth; ++i) {
        // Each tooth span is 36 degrees. The outline starts at the inner radius at 0, reaches the
        // outer radius at 0.12 and 0.38 of the span, and drops back at 0.5. The rest of the span
        // is gap up to the next tooth.
        for (const auto& [fraction, radius] : {std::pair{0.0, kInner}, std::pair{0.12, kOuter},
                                               std::pair{0.38, kOuter}, std::pair{0.5, kInner}}) {
            const double angle = tooth * (i + fraction);
            const QPointF point = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
            if (first) {
                gear.moveTo(point);
                first = false;
            } else {
                gear.lineTo(point);
            }
        }
    }
    gear.closeSubpath();
    gear.addEllipse(centre, kHole, kHole);
    // Odd-even filling turns the circle inside the outline into a hole.
    gear.setFillRule(Qt::OddEvenFill);

    QLinearGradient steel(0, 0, 64, 64);
    steel.setColorAt(0.0, QColor(0x9f, 0xb4, 0xc8));
    steel.setColorAt(1.0, QColor(0x3c, 0x54, 0x68));
    painter.setBrush(steel);
    painter.setPen(QPen(QColor(0x1e, 0x2a, 0x36), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(gear);
    painter.setBrush(QColor(0xe8, 0xa3, 0x17));
    painter.setPen(QPen(QColor(0x1e, 0x2a, 0x36), 1.0));
    painter.drawEllipse(centre, 4.0, 4.0);
    return pixmap;
}

}  // namespace

QIcon applicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(paintGear(size));
    return icon;
}

}  // namespace gw
