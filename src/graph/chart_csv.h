// The current chart as CSV text and as a file: dyno charts as engine speed, torque and power in the
// units they were drawn in; other charts as X, Y and gear, named after the chosen axes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fields/graph_fields.h"
#include "graph/chart_model.h"

namespace gw {

struct ChartCsvLayout {
    bool dyno = false;
    bool si = true;
    int xQuantity = -1;  // cbGraphX index, -1 for none
    int yQuantity = -1;
};

// The layout the fields select now (preset, units and axis choices).
ChartCsvLayout chartCsvLayout(const GraphFields& fields);

// The column name of an axis quantity ("time_s", "rpm", ...); `none` for no quantity.
std::string_view quantityColumn(int quantity, std::string_view none);

// A header line, then one line per point of `Series1`, each ending in "\n". Dyno:
// "rpm,torque_nm,power_kw" (or "rpm,torque_lbft,power_bhp"); the power cell stays empty for a point
// that has no power point beside it. Others: "<x>,<y>,gear" with the gear empty when unknown.
std::string chartCsv(const ChartModel& chart, const ChartCsvLayout& layout);

struct CsvWriteError {
    std::filesystem::path path;
    std::string reason;
};

// Writes `content` whole (temporary file beside it, then rename); an existing file is replaced only
// when the new one is complete.
std::optional<CsvWriteError> writeCsvFile(const std::filesystem::path& path, const std::string& content);

// `chartCsv` written by `writeCsvFile`.
std::optional<CsvWriteError> writeChartCsv(const std::filesystem::path& path, const ChartModel& chart,
                                           const ChartCsvLayout& layout);

}  // namespace gw
