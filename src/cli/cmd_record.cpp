// `gearwick-cli record`: runs the graph headless with one of its presets until charting stops (or the
// time is up) and writes the chart as CSV, leaving the car frozen or not as it found it.
#include "app/game_settings.h"
#include "app/live_settings.h"
#include "cli/cli_prompter.h"
#include "cli/command.h"
#include "cli/json_output.h"
#include "graph/chart_csv.h"
#include "graph/graph.h"
#include "graph/run_history.h"
#include "platform/data_folder.h"
#include "tweaks/car_maintenance.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <csignal>
#include <string>
#include <string_view>

namespace gw::cli {
namespace {

struct PresetName {
    std::string_view name;
    GraphPreset preset;
};
constexpr std::array<PresetName, 4> kPresetNames = {{
    {"dyno", GraphPreset::Dyno},
    {"acceleration", GraphPreset::Acceleration},
    {"rpm", GraphPreset::Rpm},
    {"race", GraphPreset::SpeedRace},
}};

constexpr double kDefaultTimeoutSeconds = 60.0;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStopSignal(int signal) { stopSignal = signal; }

// Ctrl+C and SIGTERM end the recording in good order (the car unfrozen, what was recorded written)
// instead of killing the program with the car frozen; the handlers before are back afterwards.
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        interrupt_ = std::signal(SIGINT, noteStopSignal);
        terminate_ = std::signal(SIGTERM, noteStopSignal);
    }
    ~StopSignals() {
        std::signal(SIGINT, interrupt_);
        std::signal(SIGTERM, terminate_);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // The signal that arrived, 0 for none.
    int received() const { return stopSignal; }

private:
    void (*interrupt_)(int) = SIG_DFL;
    void (*terminate_)(int) = SIG_DFL;
};

struct RecordOptions {
    GraphPreset preset = GraphPreset::Dyno;
    std::optional<int> interval;
    double timeoutSeconds = kDefaultTimeoutSeconds;
    bool imperial = false;
    bool json = false;
    std::optional<GraphSource> source;
    std::filesystem::path output;
};

template <typename Number>
bool parseNumber(const std::string& text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Nothing on success, else what is wrong with the command line.
std::optional<std::string> parseOptions(std::vector<std::string> args, RecordOptions& options) {
    bool missing = false;
    const auto preset = takeOption(args, "--preset", missing);
    const auto interval = takeOption(args, "--interval", missing);
    const auto timeout = takeOption(args, "--timeout", missing);
    const auto source = takeOption(args, "--source", missing);
    auto output = takeOption(args, "-o", missing);
    if (!output) output = takeOption(args, "--output", missing);
    options.imperial = takeFlag(args, "--imperial");
    options.json = takeFlag(args, "--json");
    if (missing) return "--preset, --interval, --timeout, --source and -o need a value";
    if (source) {
        if (*source == "memory") {
            options.source = GraphSource::Memory;
        } else if (*source == "outsim") {
            options.source = GraphSource::OutSim;
        } else {
            return "--source must be memory or outsim, not \"" + *source + "\"";
        }
    }
    if (!args.empty()) return "unexpected argument \"" + args.front() + "\"";
    if (!preset) return "--preset is required (dyno, acceleration, rpm or race)";
    bool known = false;
    for (const PresetName& entry : kPresetNames) {
        if (entry.name == *preset) {
            options.preset = entry.preset;
            known = true;
        }
    }
    if (!known) return "--preset must be dyno, acceleration, rpm or race, not \"" + *preset + "\"";
    if (interval) {
        int value = 0;
        if (!parseNumber(*interval, value) || value < 1 || value > 1000) {
            return "--interval needs 1 to 1000 milliseconds, not \"" + *interval + "\"";
        }
        options.interval = value;
    }
    if (timeout && (!parseNumber(*timeout, options.timeoutSeconds) || !(options.timeoutSeconds > 0) ||
                    options.timeoutSeconds > 86400)) {
        return "--timeout needs a number of seconds above 0, not \"" + *timeout + "\"";
    }
    if (!output || output->empty()) return "-o FILE.csv is required";
    options.output = pathFromUtf8(*output);
    return std::nullopt;
}

// The highest point of a dyno curve: its value and the revolutions it was reached at.
std::string peakJson(const ChartSeries& series, std::string_view unit) {
    const auto& points = series.points();
    const auto peak = std::max_element(points.begin(), points.end(),
                                       [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
    if (peak == points.end()) return "null";
    return JsonObject().addNumber("value", peak->y, 1).add("unit", unit).addNumber("rpm", peak->x, 0).text();
}

// --json: why charting stopped, how many points it holds and, for the dyno, the peaks.
void printRecordJson(CommandContext& context, const ChartModel& chart, std::string_view reason, std::size_t points,
                     bool dyno, bool si) {
    JsonObject object;
    object.add("stopped", reason).add("points", static_cast<std::int64_t>(points));
    if (dyno && points > 0) {
        object.addRaw("peak_torque", peakJson(chart.series1(), si ? "Nm" : "lbft"));
        object.addRaw("peak_power", peakJson(chart.series2(), si ? "kW" : "BHP"));
    } else {
        object.addNull("peak_torque").addNull("peak_power");
    }
    context.out << object.text() << '\n';
}

int runRecord(CommandContext& context) {
    RecordOptions options;
    if (const auto problem = parseOptions(context.args, options)) {
        context.err << "gearwick-cli: record: " << *problem << '\n';
        return kExitUsage;
    }
    Application& application = context.application;
    // A release no memory map knows (or a game whose memory stays closed) still sends OutSim: the graph
    // then takes its values from there. Memory stays the source where it works, unless --source says.
    const GameState state = context.app.gameState();
    const bool memory = state == GameState::Attached && options.source != GraphSource::OutSim;
    if (state == GameState::NotRunning || (!memory && options.source == GraphSource::Memory)) {
        if (const int status = requireGame(context); status != kExitOk) return status;
    }
    const LiveDataSettings live = readLiveDataSettings(settingsFilePath(systemEnvironment()));
    if (!live.problem.empty()) context.err << "gearwick-cli: " << live.problem << '\n';
    application.setUpLiveData(live.port, live.gameFolder);
    if (!memory) {
        context.err << "Recording from OutSim on UDP port " << application.liveData().port() << ".\n";
        if (!application.liveData().socketProblem().empty())
            context.err << "gearwick-cli: record: no UDP socket: " << application.liveData().socketProblem() << '\n';
    }
    // From here on the car may be frozen: a signal must find it unfrozen again.
    const StopSignals signals;

    RunLoop& loop = context.loop;
    FieldSets& fields = application.fields();
    Graph& graph = application.graph();
    CarMaintenance& maintenance = application.maintenance();
    // The graph's messages ("Charting stopped", the peaks) go to stderr as progress.
    application.notes().setListener([&context, &application] {
        context.err << application.notes().current().text << '\n';
    });
    // The engine page gives the redline from memory; the streams carry none.
    if (memory) application.engine().tabEngineShow();
    fields.graph.cbGraphSource.setIndex(static_cast<int>(memory ? GraphSource::Memory : GraphSource::OutSim));
    const bool wasFrozen = maintenance.isCarFrozen();

    fields.graph.cSi.setChecked(!options.imperial);
    if (options.interval) fields.graph.seGraphReadInterval.setValue(*options.interval);
    fields.graph.rgGraphType.setIndex(static_cast<int>(options.preset));
    graph.rgGraphTypeClick();

    // The supervisor keeps the player's slot and the game link fresh while the graph runs.
    std::function<void()> supervise = [&] {
        application.supervisorTick();
        loop.after(kSupervisorInterval, supervise);
    };
    loop.after(kSupervisorInterval, supervise);

    fields.graph.cGraphReading.setChecked(true);
    const auto deadline = loop.now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::duration<double>(options.timeoutSeconds));
    const bool stopped = signals.received() == 0 &&
                         loop.runUntil([&] { return !fields.graph.cGraphReading.checked() || signals.received() != 0; },
                                       deadline);
    const int signal = signals.received();
    fields.graph.cGraphReading.setChecked(false);

    if (maintenance.isCarFrozen() != wasFrozen) maintenance.setCarFrozen(wasFrozen);

    const ChartModel& chart = graph.chart();
    const std::string reason = signal == SIGINT    ? "SIGINT"
                               : signal == SIGTERM ? "SIGTERM"
                               : stopped           ? graph.sampler().stopReason()
                                                   : "timeout";
    const int failed = signal != 0 ? 128 + signal : kExitFailed;
    const std::size_t points = chart.series1().size();
    if (options.json) {
        printRecordJson(context, chart, reason, points, options.preset == GraphPreset::Dyno, !options.imperial);
    } else {
        context.out << "Charting stopped (" << reason << ").\n";
        if (options.preset == GraphPreset::Dyno && points > 0) {
            context.out << chart.text(ChartText::MaxPowerLabel) << '\n'
                        << chart.text(ChartText::MaxTorqueLabel) << '\n';
        }
    }
    // A file the user has is never replaced by an empty or failed run.
    const std::string kept = " " + utf8FromPath(options.output) + " was not written.\n";
    // What the chart says of its source when the streams gave nothing to chart (no drive data, none at all).
    const std::string& sourceNote = chart.text(ChartText::SourceLabel);
    const bool sourceExplains = !memory && !sourceNote.empty() && sourceNote.rfind("Live data:", 0) != 0;
    if (points == 0) {
        context.err << "gearwick-cli: record: nothing was recorded;" << kept;
        if (sourceExplains) context.err << "gearwick-cli: record: " << sourceNote << '\n';
        return failed;
    }
    if (reason == "not on track" || reason == kNoLiveDataReason) {
        context.err << "gearwick-cli: record: the run failed (" << reason << ");" << kept;
        if (sourceExplains) context.err << "gearwick-cli: record: " << sourceNote << '\n';
        return kExitFailed;
    }
    // On a signal the user ended the run, and gets what it holds; otherwise a dyno pull cut short is
    // no run to compare with.
    if (signal == 0) {
        if (const auto reasonShort = shortRunReason(runFromChart(chart, chartCsvLayout(fields.graph)))) {
            context.err << "gearwick-cli: record: nothing was recorded that makes a run: " << *reasonShort << ";"
                        << kept;
            return kExitFailed;
        }
    }
    if (const auto error = writeChartCsv(options.output, chart, chartCsvLayout(fields.graph))) {
        context.err << "gearwick-cli: record: cannot write " << utf8FromPath(error->path) << ": " << error->reason << '\n';
        return failed;
    }
    context.err << points << " points written to " << utf8FromPath(options.output) << '\n';
    return signal != 0 ? failed : kExitOk;
}

const CommandRegistration registration{{
    "record",
    "--preset dyno|acceleration|rpm|race [--interval MS] [--timeout SECONDS] [--imperial] [--source memory|outsim] "
    "[--json] -o FILE.csv",
    "Record the live graph with a preset until charting stops, and write it as CSV.",
    "Reads the engine page (so the redline is the car's), applies the graph preset as the window's\n"
    "\"Graph presets\" do, enables graphing and samples every --interval milliseconds (default 10)\n"
    "until a stop condition ends charting or --timeout seconds (default 60) have passed. Then it\n"
    "prints \"Charting stopped (REASON).\" (REASON \"timeout\" when the time ran out, \"SIGINT\" or\n"
    "\"SIGTERM\" when a signal stopped it) and, for the dyno, the peak power and torque texts, and\n"
    "writes the chart to FILE.csv: \"rpm,torque_nm,power_kw\"\n"
    "(\"rpm,torque_lbft,power_bhp\" with --imperial) for the dyno, otherwise X, Y and gear columns\n"
    "named after the axes. The dyno preset freezes the car while it records; the car is left frozen\n"
    "or not as it was found, also when Ctrl+C or SIGTERM stops it; what was recorded until then is\n"
    "written. A run with no points, a run that failed and a dyno pull of less than 1,000 RPM or 20\n"
    "points write no file, so an existing FILE.csv is never replaced by nothing. Progress messages go\n"
    "to stderr.\n"
    "--json prints one object instead of those lines: \"stopped\" (REASON), \"points\" and, for the\n"
    "dyno, \"peak_torque\" and \"peak_power\" with \"value\", \"unit\" (Nm and kW, or lbft and BHP\n"
    "with --imperial) and \"rpm\" (null when nothing was recorded or for the other presets).\n"
    "The live values come from the game's memory where a memory map knows the release, otherwise from\n"
    "its OutSim stream on the UDP port of [outsim] Port (default 29998; see outsim-config): rpm from\n"
    "the engine speed, torque from OutSim's full-throttle torque at that speed, power from both.\n"
    "--source chooses where both can serve. Without a redline from memory the pull ends on the brake,\n"
    "on deceleration or at --timeout.\n"
    "Exit codes: 0 recorded, 1 nothing was recorded, the player is not on track or the file cannot be\n"
    "written, 2 wrong command line, 3 the game is not running, 4 unknown release with --source memory,\n"
    "130 and 143 stopped\n"
    "by SIGINT and SIGTERM.",
    runRecord,
    /*showsInGameMessages=*/false,
    /*startsGame=*/false,
    /*oneJournalEntry=*/true,
    /*waitsForGame=*/false,
    // InSim switches the game's OutSim and OutGauge on for the run.
    /*usesInSim=*/true,
}};

}  // namespace
}  // namespace gw::cli
