// `gearwick --export-chart OUT.png RUN.csv ...`: a dyno sheet of saved runs drawn as the engine page
// draws them, written to a picture without showing a window.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <string>

namespace gw {

// The size of the picture: the chart and its runs table.
inline constexpr QSize kExportChartSize{800, 600};

// Draws the runs (the last as the current one, the ones before it behind) into `output`, a PNG or,
// by its extension, a BMP. Empty on success, else the reason for the user.
std::string exportChart(const QString& output, const QStringList& runFiles);

}  // namespace gw
