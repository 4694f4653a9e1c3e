#include "graph/chart_csv.h"

#include <array>
#include <charconv>
#include <string_view>

#include "platform/safe_file.h"

namespace gw {

namespace {

// Column names of the six axis quantities, with their units.
constexpr std::array<std::string_view, 6> kQuantityColumns = {"time_s",          "speed_kmh", "rpm",
                                                               "speed_delta_kmh", "rpm_delta", "torque_nm"};

// Every chart value was a Single before it became a point; the shortest text that reads back as that
// Single is the honest one ("104.72515", not "104.72515106201172").
void appendNumber(std::string& out, double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<float>(value));
    out.append(buffer.data(), result.ptr);
}

}  // namespace

std::string_view quantityColumn(int quantity, std::string_view none) {
    if (quantity < 0 || quantity >= static_cast<int>(kQuantityColumns.size())) return none;
    return kQuantityColumns[static_cast<std::size_t>(quantity)];
}

ChartCsvLayout chartCsvLayout(const GraphFields& fields) {
    ChartCsvLayout layout;
    layout.dyno = fields.rgGraphType.index() == static_cast<int>(GraphPreset::Dyno);
    layout.si = fields.cSi.checked();
    layout.xQuantity = fields.cbGraphX.index();
    layout.yQuantity = fields.cbGraphY.index();
    return layout;
}

std::string chartCsv(const ChartModel& chart, const ChartCsvLayout& layout) {
    const auto& torque = chart.series1().points();
    const auto& power = chart.series2().points();
    std::string out;
    if (layout.dyno) {
        out += layout.si ? "rpm,torque_nm,power_kw\n" : "rpm,torque_lbft,power_bhp\n";
        for (std::size_t i = 0; i < torque.size(); ++i) {
            appendNumber(out, torque[i].x);
            out += ',';
            appendNumber(out, torque[i].y);
            out += ',';
            if (i < power.size() && power[i].x == torque[i].x) appendNumber(out, power[i].y);
            out += '\n';
        }
        return out;
    }
    out += quantityColumn(layout.xQuantity, "x");
    out += ',';
    out += quantityColumn(layout.yQuantity, "y");
    out += ",gear\n";
    for (const ChartPoint& point : torque) {
        appendNumber(out, point.x);
        out += ',';
        appendNumber(out, point.y);
        out += ',';
        if (point.gear) out += std::to_string(*point.gear);
        out += '\n';
    }
    return out;
}

std::optional<CsvWriteError> writeChartCsv(const std::filesystem::path& path, const ChartModel& chart,
                                           const ChartCsvLayout& layout) {
    return writeCsvFile(path, chartCsv(chart, layout));
}

std::optional<CsvWriteError> writeCsvFile(const std::filesystem::path& path, const std::string& content) {
    // The one policy of every file Gearwick writes: whole or not at all, and never over a file the user
    // made read-only.
    if (auto problem = replaceRegularFile(path, content, Links::Follow)) return CsvWriteError{path, std::move(*problem)};
    return std::nullopt;
}

}  // namespace gw
