// The runs a player compares: every finished chart is kept as a run with a name, its two curves and
// its peaks; runs can be shown, hidden, renamed, deleted, saved as the chart's CSV and loaded back.
// The chart draws the latest few visible runs behind the current one; the window's runs table lists
// them all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/chart_csv.h"
#include "graph/chart_model.h"

namespace gw {

struct Run {
    // Counts from 1 in the order the runs were kept; names the run until the user renames it.
    int number = 0;
    std::string name;
    bool visible = true;
    // Dyno runs are kept in Nm and kW whatever the units they were drawn in (`layout.si` is true), so
    // runs of either unit setting compare.
    ChartCsvLayout layout;
    // Dyno: torque; others: the chart's one curve.
    std::vector<ChartPoint> series1;
    // Dyno: power; empty for others.
    std::vector<ChartPoint> series2;
    ChartColour colour;
    // Kept in a file: saved with "Save run..." or loaded from one.
    bool saved = false;
};

struct RunPeak {
    double value = 0.0;  // Nm or kW
    double x = 0.0;      // engine speed, RPM
};

// The highest point of a dyno run's curve (the first, where it is reached twice); none for a run that
// is not a dyno run or has no points.
std::optional<RunPeak> maxTorque(const Run& run);
std::optional<RunPeak> maxPower(const Run& run);

// Peaks and their differences as the runs table shows them, in the units chosen: "200 Nm @ 5000 RPM",
// "+12 Nm, -3 kW".
std::string torquePeakText(const RunPeak& peak, bool si);
std::string powerPeakText(const RunPeak& peak, bool si);

// The lowest and highest engine speed of a run: the X of a dyno run, or the axis that shows RPMs; none
// for a run that has no engine-speed axis or no points.
struct RpmRange {
    double low = 0.0;
    double high = 0.0;
};
std::optional<RpmRange> rpmRange(const Run& run);
// "2000-6950 RPM"
std::string rpmRangeText(const RpmRange& range);

// A chart is kept as a run only when it is the sweep its stop rules expect: at least this many points,
// and for a dyno at least this much engine speed. Less is a fragment (graphing ticked mid-pull, a pull
// cut short), and comparing against it would mislead.
inline constexpr std::size_t kRunMinPoints = 20;
inline constexpr double kDynoRunMinRpmSpan = 1000.0;
// Why the run is too short to be kept ("it covers 400 RPM in 12 points; a dyno run needs at least 1,000
// RPM and 20 points"), or nothing for a whole run.
std::optional<std::string> shortRunReason(const Run& run);

struct PeakDelta {
    double torqueNm = 0.0;
    double powerKw = 0.0;
};
std::string deltaText(const PeakDelta& delta, bool si);

// The chart's points as a run: imperial dyno values go back to Nm and kW. Number, name and colour are
// left for the history to give.
Run runFromChart(const ChartModel& chart, const ChartCsvLayout& layout);

// The run as the chart's CSV export writes it, a dyno run in the units chosen.
std::string runCsv(const Run& run, bool si);

// A run from the text of a chart CSV; nothing and `error` set ("line 4: \"abc\" is not a number")
// when the text is not one. Rows may come in any order; they are kept in ascending X.
std::optional<Run> parseRunCsv(std::string_view text, std::string& error);

struct RunFileResult {
    std::optional<Run> run;
    // One sentence for the user when there is no run.
    std::string error;
};
// Reads a run file; the run is named after the file ("baseline" for baseline.csv).
RunFileResult readRunFile(const std::filesystem::path& path);
std::optional<CsvWriteError> writeRunFile(const std::filesystem::path& path, const Run& run, bool si);

class RunHistory {
public:
    // Earlier runs drawn behind the current one.
    static constexpr std::size_t kRunsBehind = 4;

    const std::vector<Run>& runs() const { return runs_; }
    const Run* find(int number) const;

    // Keeps a run with the next number, "Run N" when it has no name, and the colour of its number.
    // Returns the number.
    int keep(Run run);
    void rename(int number, std::string name);
    void setVisible(int number, bool visible);
    void remove(int number);
    void clear();
    // The run is kept in a file now.
    void markSaved(int number);
    // The runs that "Clear runs" would lose for good.
    std::size_t unsavedCount() const;

    // The run the chart shows as its current one (a finished run stays there until the next run
    // starts or the chart is reset); it is not drawn again behind itself.
    std::optional<int> onChart() const { return onChart_; }
    void setOnChart(std::optional<int> number);

    // What the chart draws behind the current run for a chart of `layout`: the latest visible runs of
    // the same quantities, at most `kRunsBehind`, oldest first.
    std::vector<const Run*> behind(const ChartCsvLayout& layout) const;
    // Peak differences to the newest dyno run kept before it, when it is a dyno run itself: runs of other
    // presets in between are passed over, not compared.
    std::optional<PeakDelta> deltaToPrevious(int number) const;

    // Told after every change (kept, renamed, shown, hidden, removed, cleared, on the chart or not).
    std::size_t addListener(std::function<void()> listener);
    void removeListener(std::size_t id);

private:
    Run* findRun(int number);
    void changed();

    std::vector<Run> runs_;
    int nextNumber_ = 1;
    int recorded_ = 0;
    std::optional<int> onChart_;
    std::vector<std::pair<std::size_t, std::function<void()>>> listeners_;
    std::size_t nextListener_ = 1;
};

// The colour of run `number`: a palette that none of the current run's colours is in.
ChartColour runColour(int number);

}  // namespace gw
