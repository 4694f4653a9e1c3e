#include "ui/chart_panel.h"

#include <QBuffer>
#include <QImage>
#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/safe_file.h"
#include "ui/chart_view.h"
#include "ui/runs_table.h"

#include <algorithm>

namespace gw {

namespace {
// Header and four runs at the least; a larger window gives the table more, and more runs scroll.
constexpr int kTableRows = 5;

// The height that shows the header and every row without a scroll bar.
int wholeTableHeight(const RunsTable& table) {
    return table.horizontalHeader()->height() + table.verticalHeader()->length() + 2 * table.frameWidth();
}
}  // namespace

ChartPanel::ChartPanel(ChartModel& model, RunHistory& runs, GraphFields& fields, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view_ = new ChartView(model, runs, fields, this);
    table_ = new RunsTable(runs, fields, this);
    table_->setMinimumHeight(table_->verticalHeader()->defaultSectionSize() * kTableRows + 4);
    table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The chart takes most of the room a larger window gives, the table the rest.
    column->addWidget(view_, 3);
    column->addWidget(table_, 1);
}

QImage ChartPanel::image() {
    view_->flush();
    // The sheet holds the table whole: where the table on screen scrolls, a copy as tall as its rows
    // is drawn under the chart instead.
    const int tableHeight = std::max(table_->height(), wholeTableHeight(*table_));
    const qreal ratio = devicePixelRatioF();
    QImage sheet(QSize(width(), view_->height() + tableHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(palette().color(QPalette::Window));
    QPainter painter(&sheet);
    painter.drawPixmap(view_->pos(), view_->grab());
    RunsTable whole(table_->runs(), table_->fields(), nullptr);
    whole.setAttribute(Qt::WA_DontShowOnScreen);
    whole.setFont(table_->font());
    whole.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    whole.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    whole.resize(table_->width(), tableHeight);
    whole.show();
    whole.resize(table_->width(), std::max(tableHeight, wholeTableHeight(whole)));
    painter.drawPixmap(QPoint(table_->x(), view_->height()), whole.grab());
    painter.end();
    return sheet;
}

bool ChartPanel::saveImage(const QString& path, ChartImageFormat format) {
    return savePicture(image(), path, format).empty();
}

std::string savePicture(const QImage& picture, const QString& path, ChartImageFormat format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const char* type = format == ChartImageFormat::Bmp ? "BMP" : format == ChartImageFormat::Jpeg ? "JPEG" : "PNG";
    // JPEG has no transparency: the sheet goes on white as a printed one would.
    const QImage opaque = format == ChartImageFormat::Png ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (!opaque.save(&buffer, type, format == ChartImageFormat::Jpeg ? 92 : -1)) return "the picture cannot be made";
    return replaceRegularFile(std::filesystem::path(path.toStdU16String()), std::string_view(bytes.constData(),
                              static_cast<std::size_t>(bytes.size())), Links::Follow)
        .value_or(std::string());
}

}  // namespace gw
