#include "ui/chart_panel.h"

#include <QBuffer>
#include <QImage>
#include <QHeaderView>
#include <QVBoxLayout>

#include "platform/safe_file.h"
#include "ui/chart_view.h"
#include "ui/runs_table.h"

namespace gw {

namespace {
// Header and four runs; more scroll.
constexpr int kTableRows = 5;
}  // namespace

ChartPanel::ChartPanel(ChartModel& model, RunHistory& runs, GraphFields& fields, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view_ = new ChartView(model, runs, fields, this);
    table_ = new RunsTable(runs, fields, this);
    table_->setFixedHeight(table_->verticalHeader()->defaultSectionSize() * kTableRows + 4);
    column->addWidget(view_, 1);
    column->addWidget(table_);
}

QImage ChartPanel::image() {
    view_->flush();
    return grab().toImage();
}

bool ChartPanel::saveImage(const QString& path, ChartImageFormat format) {
    return savePicture(image(), path, format).empty();
}

std::string savePicture(const QImage& picture, const QString& path, ChartImageFormat format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format == ChartImageFormat::Bmp ? "BMP" : "PNG")) return "the picture cannot be made";
    return replaceRegularFile(std::filesystem::path(path.toStdU16String()), std::string_view(bytes.constData(),
                              static_cast<std::size_t>(bytes.size())), Links::Follow)
        .value_or(std::string());
}

}  // namespace gw
