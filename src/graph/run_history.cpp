/*
 * Turns chart points into runs, runs into CSV text and CSV text back into runs, and keeps the list
 * of runs drawn behind the live chart. Dyno runs are always held in Nm and kW: runFromChart and
 * parseRunCsv convert imperial values on the way in, and runCsv converts back only when imperial
 * output is asked for. RunHistory gives each kept run a number that is never reused, picks its
 * colour from that number, tracks which run is on the chart and calls its listeners after each
 * mutation that actually changes something.
 */
#include "graph/run_history.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "graph/dyno_units.h"
#include "platform/safe_file.h"
#include "platform/shown_text.h"

namespace gw {

namespace {

// A dyno file has one of these exact header lines; the imperial one means the torque and power
// cells are in lbft and bhp.
constexpr std::string_view kDynoSiHeader = "rpm,torque_nm,power_kw";
constexpr std::string_view kDynoImperialHeader = "rpm,torque_lbft,power_bhp";
// A run of an hour at 1 ms is far below this; anything bigger is not a chart's export.
constexpr std::size_t kLargestRunFile = std::size_t{64} * 1024 * 1024;

// Only dyno runs have peaks; max_element returns the first of equal largest Y values, so a tie
// reports the lowest RPM, which is the point's X.
std::optional<RunPeak> highest(const Run& run, const std::vector<ChartPoint>& points) {
    if (!run.layout.dyno || points.empty()) return std::nullopt;
    const auto top = std::max_element(points.begin(), points.end(),
                                      [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
    return RunPeak{top->y, top->x};
}

// A loss keeps the minus that roundedText already gives it; a gain or zero gets a plus, so a delta
// always shows its sign.
std::string signedRounded(double value) {
    const std::string text = roundedText(static_cast<float>(value));
    return text.front() == '-' ? text : "+" + text;
}

// Splits at every comma with no quoting: an empty line gives one empty cell, "a,,b" gives three
// with an empty middle one, and a trailing comma adds an empty last cell.
std::vector<std::string_view> splitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        cells.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return cells;
        start = comma + 1;
    }
}

// Chart values are Singles: a number reads back as the Single it was written from.
bool parseDouble(std::string_view text, double& value) {
    // from_chars must use up the whole cell, so a leading space or trailing text refuses it; it
    // also accepts "inf" and "nan", which the finiteness test below then refuses.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = static_cast<double>(static_cast<float>(value));
    return std::isfinite(value);
}

bool parseInt(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading plus, so a gear written as "+3" is refused while "-1" is read.
    return error == std::errc() && end == text.data() + text.size();
}

// The axis quantity a column name stands for; -1 for "x" and "y" (no quantity chosen).
std::optional<int> quantityOfColumn(std::string_view name, std::string_view none) {
    if (name == none) return -1;
    // Tries the six quantities 0 to 5 by the column name quantityColumn gives each; a name that
    // matches none of them and is not the placeholder gives nothing, which the caller treats as a
    // bad header.
    for (int quantity = 0; quantity < 6; ++quantity) {
        if (quantityColumn(quantity, {}) == name) return quantity;
    }
    return std::nullopt;
}

// In ascending X, rows of one X in the order the file gives them. Sorted once when all are in: rows
// inserted one by one into their place cost a time that grows with the square of their number.
void sortByX(std::vector<ChartPoint>& points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
}

}  // namespace

std::optional<RunPeak> maxTorque(const Run& run) { return highest(run, run.series1); }

std::optional<RpmRange> rpmRange(const Run& run) {
    if (run.series1.empty()) return std::nullopt;
    constexpr int kRpm = static_cast<int>(GraphQuantity::Rpm);
    // RPM lies on X for every dyno run and for charts whose X quantity is RPM, otherwise on Y when
    // that is RPM. Both ends start at the first point and widen, so RPMs 3000, 2000, 6500 give
    // 2000-6500.
    const bool onX = run.layout.dyno || run.layout.xQuantity == kRpm;
    if (!onX && run.layout.yQuantity != kRpm) return std::nullopt;
    RpmRange range{onX ? run.series1.front().x : run.series1.front().y, 0.0};
    range.high = range.low;
    for (const ChartPoint& point : run.series1) {
        const double rpm = onX ? point.x : point.y;
        range.low = std::min(range.low, rpm);
        range.high = std::max(range.high, rpm);
    }
    return range;
}

std::string rpmRangeText(const RpmRange& range) {
    return roundedText(static_cast<float>(range.low)) + "-" + roundedText(static_cast<float>(range.high)) + " RPM";
}

// Nothing means the run is long enough. Example: a dyno run of one point reports a span of 0 RPM
// in "1 point"; a chart of any other kind is judged only by its count of points.
std::optional<std::string> shortRunReason(const Run& run) {
    const std::size_t points = run.series1.size();
    const std::string counted = std::to_string(points) + (points == 1 ? " point" : " points");
    if (run.layout.dyno) {
        const std::optional<RpmRange> range = rpmRange(run);
        const double span = range ? range->high - range->low : 0.0;
        if (points >= kRunMinPoints && span >= kDynoRunMinRpmSpan) return std::nullopt;
        return "it covers " + roundedText(static_cast<float>(span)) + " RPM in " + counted +
               "; a dyno run needs at least 1,000 RPM and " + std::to_string(kRunMinPoints) + " points";
    }
    if (points >= kRunMinPoints) return std::nullopt;
    return "it holds " + counted + "; a run needs at least " + std::to_string(kRunMinPoints);
}
std::optional<RunPeak> maxPower(const Run& run) { return highest(run, run.series2); }

std::string torquePeakText(const RunPeak& peak, bool si) {
    // Peaks are stored in Nm; only imperial text converts, by kLbftPerNm.
    const double value = si ? peak.value : peak.value * static_cast<double>(kLbftPerNm);
    return roundedText(static_cast<float>(value)) + (si ? " Nm @ " : " lbft @ ") +
           roundedText(static_cast<float>(peak.x)) + " RPM";
}

std::string powerPeakText(const RunPeak& peak, bool si) {
    const double value = si ? peak.value : peak.value * static_cast<double>(kBhpPerKw);
    return roundedText(static_cast<float>(value)) + (si ? " kW @ " : " bhp @ ") +
           roundedText(static_cast<float>(peak.x)) + " RPM";
}

std::string deltaText(const PeakDelta& delta, bool si) {
    if (si) return signedRounded(delta.torqueNm) + " Nm, " + signedRounded(delta.powerKw) + " kW";
    return signedRounded(delta.torqueNm * static_cast<double>(kLbftPerNm)) + " lbft, " +
           signedRounded(delta.powerKw * static_cast<double>(kBhpPerKw)) + " bhp";
}

// The live chart holds dyno values in the units layout.si names; an imperial chart is divided back
// to Nm and kW and marked SI, so every kept dyno run is SI. A chart of any other kind keeps its
// points as shown and its series2 stays empty.
Run runFromChart(const ChartModel& chart, const ChartCsvLayout& layout) {
    Run run;
    run.layout = layout;
    run.series1 = chart.series1().points();
    if (!layout.dyno) return run;
    run.series2 = chart.series2().points();
    if (!layout.si) {
        for (ChartPoint& point : run.series1) point.y /= static_cast<double>(kLbftPerNm);
        for (ChartPoint& point : run.series2) point.y /= static_cast<double>(kBhpPerKw);
        run.layout.si = true;
    }
    return run;
}

std::string runCsv(const Run& run, bool si) {
    // Rebuilds a chart from the stored points so the text comes from chartCsv, the same writer the
    // chart's own export uses; layout.si is set to match the units the points were converted to.
    ChartModel chart;
    ChartCsvLayout layout = run.layout;
    const bool imperial = layout.dyno && !si;
    layout.si = !imperial;
    for (ChartPoint point : run.series1) {
        if (imperial) point.y *= static_cast<double>(kLbftPerNm);
        chart.addPoint(ChartSeriesId::Series1, point);
    }
    for (ChartPoint point : run.series2) {
        if (imperial) point.y *= static_cast<double>(kBhpPerKw);
        chart.addPoint(ChartSeriesId::Series2, point);
    }
    return chartCsv(chart, layout);
}

std::optional<Run> parseRunCsv(std::string_view text, std::string& error) {
    // A spreadsheet program may have put a byte order mark in front.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    // Splits at line feeds and drops a carriage return before one, so both Windows and Unix line
    // ends read alike.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) {
        error = "it is empty";
        return std::nullopt;
    }

    Run run;
    const std::string_view header = lines.front();
    if (header == kDynoSiHeader || header == kDynoImperialHeader) {
        // Either dyno header gives a dyno layout with RPM on X and torque on Y, marked SI because
        // imperial cells are converted as they are read.
        run.layout = {true, true, static_cast<int>(GraphQuantity::Rpm), static_cast<int>(GraphQuantity::Torque)};
    } else {
        const std::vector<std::string_view> names = splitCells(header);
        // Any other chart needs exactly three header cells: an axis column or "x", an axis column
        // or "y", then "gear".
        const auto x = names.size() == 3 ? quantityOfColumn(names[0], "x") : std::nullopt;
        const auto y = names.size() == 3 ? quantityOfColumn(names[1], "y") : std::nullopt;
        if (!x || !y || names[2] != "gear") {
            error = "its first line is not the header of a chart (\"" + std::string(kDynoSiHeader) +
                    "\", or two axis columns and \"gear\")";
            return std::nullopt;
        }
        run.layout = {false, true, *x, *y};
    }
    const bool imperial = header == kDynoImperialHeader;

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1);
        const std::vector<std::string_view> cells = splitCells(lines[i]);
        if (cells.size() != 3) {
            error = where + " has " + std::to_string(cells.size()) + " cells, not 3";
            return std::nullopt;
        }
        double x = 0.0;
        double y = 0.0;
        for (const auto& [cell, value] : {std::pair{cells[0], &x}, std::pair{cells[1], &y}}) {
            if (!parseDouble(cell, *value)) {
                error = where + ": \"" + shownText(cell) + "\" is not a number";
                return std::nullopt;
            }
        }
        if (run.layout.dyno) {
            if (imperial) y /= static_cast<double>(kLbftPerNm);
            run.series1.push_back({x, y, chart_colour::Blue, std::nullopt});
            // An empty power cell keeps the torque point with no power point, so the two series
            // may differ in length.
            if (cells[2].empty()) continue;
            double power = 0.0;
            if (!parseDouble(cells[2], power)) {
                error = where + ": \"" + shownText(cells[2]) + "\" is not a number";
                return std::nullopt;
            }
            if (imperial) power /= static_cast<double>(kBhpPerKw);
            run.series2.push_back({x, power, chart_colour::Red, std::nullopt});
            continue;
        }
        // An empty gear cell gives a point with no gear, which gearColour colours as such.
        std::optional<int> gear;
        if (!cells[2].empty()) {
            int value = 0;
            if (!parseInt(cells[2], value)) {
                error = where + ": \"" + shownText(cells[2]) + "\" is not a gear";
                return std::nullopt;
            }
            gear = value;
        }
        run.series1.push_back({x, y, gearColour(gear), gear});
    }
    // A file of only a header gives this refusal rather than an empty run.
    if (run.series1.empty()) {
        error = "it holds no points";
        return std::nullopt;
    }
    // Reached only when every row parsed; any refusal above returns first and drops the rows
    // already read.
    sortByX(run.series1);
    sortByX(run.series2);
    return run;
}

RunFileResult readRunFile(const std::filesystem::path& path) {
    RunFileResult result;
    // The size cap keeps an oversized file from being read at all; exists is false both when the
    // file is missing and when reading failed, and an empty error text means it is missing.
    const FileRead file = readRegularFile(path, kLargestRunFile, Links::Follow);
    if (!file.exists) {
        result.error = "Could not read " + shownText(path.string(), 1000) + ": " +
                       (file.error.empty() ? std::string("the file does not exist") : file.error) + ".";
        return result;
    }
    const std::string& text = file.bytes;
    std::string why;
    result.run = parseRunCsv(text, why);
    if (!result.run) {
        result.error = shownText(path.string(), 1000) + " is not a run: " + why + ".";
        return result;
    }
    // The file's stem names the run, so "Pull 3.csv" loads as "Pull 3", and keep then uses up no
    // recorded-run number for it.
    result.run->name = path.stem().string();
    return result;
}

std::optional<CsvWriteError> writeRunFile(const std::filesystem::path& path, const Run& run, bool si) {
    return writeCsvFile(path, runCsv(run, si));
}

const Run* RunHistory::find(int number) const {
    const auto at = std::find_if(runs_.begin(), runs_.end(), [number](const Run& run) { return run.number == number; });
    return at == runs_.end() ? nullptr : &*at;
}

// Reuses the const lookup on this object and casts the result back, which is valid because this
// overload runs on a non-const history.
Run* RunHistory::findRun(int number) { return const_cast<Run*>(std::as_const(*this).find(number)); }

int RunHistory::keep(Run run) {
    // nextNumber_ only grows, so a number freed by remove or clear is never given out again and
    // stays tied to its colour.
    run.number = nextNumber_++;
    // Names count the recorded runs only: a loaded run has its file's name and uses up no number.
    if (run.name.empty()) run.name = "Run " + std::to_string(++recorded_);
    run.colour = runColour(run.number);
    runs_.push_back(std::move(run));
    changed();
    return runs_.back().number;
}

void RunHistory::rename(int number, std::string name) {
    Run* run = findRun(number);
    if (run == nullptr || run->name == name) return;
    run->name = std::move(name);
    changed();
}

void RunHistory::setVisible(int number, bool visible) {
    Run* run = findRun(number);
    if (run == nullptr || run->visible == visible) return;
    run->visible = visible;
    changed();
}

void RunHistory::remove(int number) {
    const auto at = std::find_if(runs_.begin(), runs_.end(), [number](const Run& run) { return run.number == number; });
    if (at == runs_.end()) return;
    runs_.erase(at);
    // The run on the chart can no longer be shown once removed, so its mark is cleared too.
    if (onChart_ == number) onChart_.reset();
    changed();
}

void RunHistory::clear() {
    // An already empty history with nothing on the chart notifies no one.
    if (runs_.empty() && !onChart_) return;
    runs_.clear();
    onChart_.reset();
    changed();
}

void RunHistory::markSaved(int number) {
    Run* run = findRun(number);
    if (run == nullptr || run->saved) return;
    run->saved = true;
    changed();
}

std::size_t RunHistory::unsavedCount() const {
    return static_cast<std::size_t>(std::count_if(runs_.begin(), runs_.end(), [](const Run& run) { return !run.saved; }));
}

void RunHistory::setOnChart(std::optional<int> number) {
    // A number no kept run has is treated as clearing the chart's run.
    if (number && find(*number) == nullptr) number.reset();
    if (onChart_ == number) return;
    onChart_ = number;
    changed();
}

std::vector<const Run*> RunHistory::behind(const ChartCsvLayout& layout) const {
    std::vector<const Run*> shown;
    // Walks from the newest run backwards, skipping hidden runs and the one on the chart, and
    // keeps at most kRunsBehind runs of the same kind: dyno matches any dyno run, other charts
    // need the same X and Y quantities.
    for (auto at = runs_.rbegin(); at != runs_.rend() && shown.size() < kRunsBehind; ++at) {
        if (!at->visible || at->number == onChart_) continue;
        const bool same = at->layout.dyno == layout.dyno &&
                          (layout.dyno || (at->layout.xQuantity == layout.xQuantity &&
                                           at->layout.yQuantity == layout.yQuantity));
        if (same) shown.push_back(&*at);
    }
    // The walk collected newest first; reversing gives oldest first.
    std::reverse(shown.begin(), shown.end());
    return shown;
}

std::optional<PeakDelta> RunHistory::deltaToPrevious(int number) const {
    const auto at = std::find_if(runs_.begin(), runs_.end(), [number](const Run& run) { return run.number == number; });
    if (at == runs_.end() || !at->layout.dyno) return std::nullopt;
    // The previous run is the nearest earlier dyno run in list order, skipping other kinds; both
    // runs need both peaks. Example: torque peaks 300 and 280 Nm give +20 Nm.
    const auto before = std::find_if(std::make_reverse_iterator(at), runs_.rend(),
                                     [](const Run& run) { return run.layout.dyno; });
    if (before == runs_.rend()) return std::nullopt;
    const Run& previous = *before;
    const auto torque = maxTorque(*at);
    const auto power = maxPower(*at);
    const auto torqueBefore = maxTorque(previous);
    const auto powerBefore = maxPower(previous);
    if (!torque || !power || !torqueBefore || !powerBefore) return std::nullopt;
    return PeakDelta{torque->value - torqueBefore->value, power->value - powerBefore->value};
}

std::size_t RunHistory::addListener(std::function<void()> listener) {
    // Ids only grow, so a removed listener's id is never handed to another.
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void RunHistory::removeListener(std::size_t id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void RunHistory::changed() {
    // A listener may remove itself while being told.
    const auto listeners = listeners_;
    // Mutators call this only after their state changed; each listener then reads the history as
    // it now is.
    for (const auto& entry : listeners) entry.second();
}

ChartColour runColour(int number) {
    static constexpr std::array<ChartColour, 8> kPalette = {{
        {0x2C, 0xA0, 0x2C},  // green
        {0xFF, 0x7F, 0x0E},  // orange
        {0x94, 0x67, 0xBD},  // violet
        {0x8C, 0x56, 0x4B},  // brown
        {0x17, 0xBE, 0xCF},  // teal
        {0xE3, 0x77, 0xC2},  // pink
        {0xBC, 0xBD, 0x22},  // olive
        {0x7F, 0x7F, 0x7F},  // grey
    }};
    // Cycles the eight colours by run number: 1 is green, 8 grey, 9 green again. The added 8 keeps
    // the index in 0 to 7 for zero or negative numbers: 0 gives (-1 % 8 + 8) % 8 = 7, grey.
    const auto index = static_cast<std::size_t>(((number - 1) % 8 + 8) % 8);
    return kPalette[index];
}

}  // namespace gw
