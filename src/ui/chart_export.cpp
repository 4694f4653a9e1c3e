/*
 * Renders saved runs into a picture file without showing a window. It picks the format from the
 * output's extension and loads every run file in order. It then sets the graph fields and chart
 * texts from the last run, draws a ChartPanel kept off screen, and saves the panel's image. Every
 * failure returns a message for the user before anything is written; an empty string means the
 * file was saved.
 */
#include "ui/chart_export.h"

#include <QFileInfo>
#include <QImage>

#include <filesystem>
#include <optional>

#include "graph/dyno_units.h"
#include "platform/utf8_path.h"
#include "ui/chart_panel.h"
#include "ui/chart_view.h"

namespace gw {

std::string exportChart(const QString& output, const QStringList& runFiles) {
    const QString suffix = QFileInfo(output).suffix().toLower();
    // The extension is compared in lower case, so "OUT.PNG" also works. Both "jpg" and "jpeg" pick
    // JPEG; any other extension leaves the format empty.
    const std::optional<ChartImageFormat> format = suffix == QStringLiteral("png")    ? std::optional(ChartImageFormat::Png)
                                                   : suffix == QStringLiteral("bmp") ? std::optional(ChartImageFormat::Bmp)
                                                   : (suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg"))
                                                       ? std::optional(ChartImageFormat::Jpeg)
                                                       : std::nullopt;
    if (!format) return output.toStdString() + ": the picture must be a .png, .jpg or .bmp file.";
    // Both checks run before any run file is read, so a bad call fails without loading anything.
    if (runFiles.isEmpty()) return "--export-chart needs at least one run (a CSV that \"Save image\" wrote).";

    RunHistory runs;
    std::string title;
    for (const QString& file : runFiles) {
        RunFileResult loaded = readRunFile(pathFromUtf8(file.toStdString()));
        // The first file that cannot be read stops the export with its reader's message, and the
        // runs already loaded are dropped.
        if (!loaded.run) return loaded.error;
        // Run names are joined in the order given: runs named A and B give the title "A vs B".
        title += (title.empty() ? "" : " vs ") + loaded.run->name;
        runs.keep(std::move(*loaded.run));
    }

    // The page's graph set as the runs were recorded: a dyno in SI units, or the last run's axes.
    GraphFields fields;
    // The last file given becomes the current run, whose points fill the chart's own series; the
    // runs before it are the ones drawn behind.
    const Run& current = runs.runs().back();
    fields.rgGraphType.setIndex(static_cast<int>(current.layout.dyno ? GraphPreset::Dyno : GraphPreset::Acceleration));
    fields.cbGraphX.setIndex(current.layout.xQuantity);
    fields.cbGraphY.setIndex(current.layout.yQuantity);
    fields.cSi.setChecked(true);

    ChartModel chart;
    chart.setText(ChartText::Title, title);
    if (current.layout.dyno) {
        chart.setText(ChartText::BottomAxisTitle, "RPM");
        chart.setText(ChartText::LeftAxisTitle, std::string(unitCaption(true)));
        if (const auto torque = maxTorque(current)) {
            const DynoValues values = dynoValues(0.0f, 0.0f, static_cast<float>(torque->value));
            chart.setText(ChartText::MaxTorqueLabel, maxTorqueText(values, static_cast<float>(torque->x)));
        }
        if (const auto power = maxPower(current)) {
            DynoValues values;
            values.kw = static_cast<float>(power->value);
            values.bhp = values.kw * kBhpPerKw;
            chart.setText(ChartText::MaxPowerLabel, maxPowerText(values, static_cast<float>(power->x)));
        }
    } else {
        // A negative quantity index is clamped to 0, so the first item's caption is used.
        chart.setText(ChartText::BottomAxisTitle, std::string(kGraphQuantityItems[static_cast<std::size_t>(
                                                      std::max(0, current.layout.xQuantity))]));
        chart.setText(ChartText::LeftAxisTitle, std::string(kGraphQuantityItems[static_cast<std::size_t>(
                                                    std::max(0, current.layout.yQuantity))]));
    }
    for (const ChartPoint& point : current.series1) chart.addPoint(ChartSeriesId::Series1, point);
    for (const ChartPoint& point : current.series2) chart.addPoint(ChartSeriesId::Series2, point);
    runs.setOnChart(current.number);

    ChartPanel panel(chart, runs, fields, nullptr);
    // With WA_DontShowOnScreen, show() lays the panel out at kExportChartSize without a window
    // appearing, and image() needs those laid-out sizes.
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.resize(kExportChartSize);
    panel.show();
    const QImage picture = panel.image();
    const std::string problem =
        savePicture(picture, output, *format);
    if (!problem.empty()) return "Could not write " + output.toStdString() + ": " + problem + ".";
    return {};
}

}  // namespace gw
