#include "graph/graph_sampler.h"

#include <array>
#include <cmath>
#include <utility>

#include "graph/chart_csv.h"
#include "graph/dyno_units.h"
#include "game/outsim_config.h"

namespace gw {

namespace {

// What the conditions look at in one tick.
struct TickState {
    const GraphFields& fields;
    const LiveValues& live;
    int redline;
    float maximumSpeed;
};

using BoxOf = const CheckField& (*)(const GraphFields&);
using Test = bool (*)(const TickState&);

struct Condition {
    BoxOf box;
    Test holds;
    std::string_view reason;
};

// Tested in this order; for starting, the last one that holds names the reason.
const std::array<Condition, 5> kStartConditions = {{
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStartSpeed; },
     [](const TickState& t) { return t.live.speed > static_cast<float>(t.fields.veGraphStartSpeed.value()); },
     "speed"},
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStartRPM; },
     [](const TickState& t) { return t.live.rpm > static_cast<float>(t.fields.veGraphStartRPM.value()); },
     "RPMs"},
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStartGas; },
     [](const TickState& t) { return t.live.throttlePressed; },
     "gas pedal"},
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStartGreen; },
     [](const TickState& t) { return t.live.raceStarted; },
     "race started"},
    // Without a gear source there is no gear to match.
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStartGear; },
     [](const TickState& t) { return t.live.gear.has_value() && *t.live.gear == t.fields.veStartGear.value(); },
     "gear"},
}};

// Tested in this order; every one that holds stops charting.
const std::array<Condition, 4> kStopConditions = {{
    // A redline of 0 means the engine page has not read the car yet: there is nothing to measure
    // against, and stopping every chart at once would help nobody.
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStopRPM; },
     [](const TickState& t) {
         return t.redline > 0 && static_cast<double>(t.live.rpm) > t.redline - t.fields.veGraphStopRPM.value();
     },
     "RPMs"},
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStopDecel; },
     [](const TickState& t) { return t.maximumSpeed > 10.0f && t.live.speed < t.maximumSpeed * 7.0f / 8.0f; },
     "decelerated"},
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStopBrake; },
     [](const TickState& t) { return t.live.brakePressed; },
     "brakes"},
    {[](const GraphFields& f) -> const CheckField& { return f.cGraphStopFinished; },
     [](const TickState& t) { return t.live.raceFinished; },
     "race finished"},
}};

constexpr std::string_view kNotOnTrack = "not on track";

}  // namespace

std::string noDriveDataText() {
    return "OutSim sends no drive data, so there is no torque to chart. Add the line \"OutSim Opts " +
           hexText(kGearwickOutSimOpts) +
           "\" to the game's cfg.txt (\"OutSim lines in cfg.txt...\" writes it), then restart the game.";
}

std::string waitingForStreamsText(std::uint16_t port) {
    return "Live data: waiting for OutSim or OutGauge on UDP port " + std::to_string(port) + "...";
}

std::string noStreamsText(std::uint16_t port) {
    return "No OutSim or OutGauge data reached UDP port " + std::to_string(port) +
           ". Drive the car in the game, with InSim open or OutSim set up in cfg.txt.";
}

GraphSampler::GraphSampler(GameSession& session, GraphFields& fields, const IntField& redline, ChartModel& chart,
                           RunHistory& runs, const Clock& clock, Scheduler& scheduler, GameMessageSink showGameMessage,
                           LiveReceiver* live)
    : session_(session),
      fields_(fields),
      redline_(redline),
      chart_(chart),
      runs_(runs),
      scheduler_(scheduler),
      clock_(clock),
      showGameMessage_(std::move(showGameMessage)),
      receiver_(live),
      stopwatch_(clock) {}

bool GraphSampler::readSource() {
    if (receiver_) {
        receiver_->drain();
        receiver_->keepStreams();
    }
    // Memory serves where a map knows the release, unless the user chose OutSim; a game no map knows
    // (or whose memory stays closed) only the streams can serve. No game at all is off the track.
    const bool outSimChosen = fields_.cbGraphSource.index() == static_cast<int>(GraphSource::OutSim);
    if (receiver_ && session_.running() && (!session_.mapRelease() || outSimChosen)) {
        source_ = GraphSource::OutSim;
        return readStreams();
    }
    source_ = GraphSource::Memory;
    if (!session_.isOnTrack()) {
        fields_.cGraphReading.setChecked(false);
        stopwatch_.stop();
        stopReason_ = kNotOnTrack;
        show("Charting stopped (" + std::string(kNotOnTrack) + ").");
        return false;
    }
    LiveReading reading = readLiveData(session_);
    if (receiver_) fillFromStreams(reading, receiver_->freshOutSim(), receiver_->freshOutGauge());
    setSourceText(kSourceMemoryText);
    live_ = showLiveData(fields_, reading);
    return true;
}

bool GraphSampler::readStreams() {
    const OutSimPacket* outSim = receiver_->freshOutSim();
    const OutGaugePacket* outGauge = receiver_->freshOutGauge();
    if (!outSim && !outGauge) {
        // The streams take a moment to come after they were asked for, and pause with the game.
        const auto now = clock_.now();
        if (!waitingSince_) waitingSince_ = now;
        if (now - *waitingSince_ < kLiveDataWait) {
            if (!streamsSeen_) setSourceText(waitingForStreamsText(receiver_->port()));
            return false;
        }
        // Streams that came and went mean the player left the car; none at all, that none reach us.
        const std::string_view reason = streamsSeen_ ? kNotOnTrack : kNoLiveDataReason;
        if (!streamsSeen_) setSourceText(noStreamsText(receiver_->port()));
        fields_.cGraphReading.setChecked(false);
        stopwatch_.stop();
        stopReason_ = reason;
        show("Charting stopped (" + std::string(reason) + ").");
        return false;
    }
    waitingSince_.reset();
    streamsSeen_ = true;
    const bool driveData = outSim && outSim->drive;
    // The dyno charts torque, which only OutSim's drive block carries: no made-up zeros.
    if (dynoSelected() && !driveData) {
        setSourceText(noDriveDataText());
        return false;
    }
    setSourceText(outSim ? kSourceOutSimText : kSourceOutGaugeText);
    live_ = showLiveData(fields_, readStreamData(outSim, outGauge));
    return true;
}

void GraphSampler::setSourceText(std::string_view text) {
    if (chart_.text(ChartText::SourceLabel) != text) chart_.setText(ChartText::SourceLabel, std::string(text));
}

void GraphSampler::tick() {
    if (!readSource()) return;

    const TickState state{fields_, live_, redline_.value(), maximumSpeed_};
    doGraphing_ = false;
    std::string_view reason;
    for (const Condition& condition : kStartConditions) {
        if (condition.box(fields_).checked() && condition.holds(state)) {
            doGraphing_ = true;
            reason = condition.reason;
        }
    }
    if (doGraphing_) takeSample(reason);

    // A stop rule ends a run, so it waits for one to begin: a brake held while the player waits to
    // floor it must not end the chart before its first point.
    if (runKept_ || chart_.series1().empty()) return;
    // The sample may have raised the maximum speed.
    const TickState afterSample{fields_, live_, redline_.value(), maximumSpeed_};
    bool peaksSent = false;
    for (const Condition& condition : kStopConditions) {
        if (condition.box(fields_).checked() && condition.holds(afterSample)) {
            // Each condition gets its message, but one stop sends the peaks only once.
            stop(condition.reason, !peaksSent);
            peaksSent = true;
        }
    }
}

void GraphSampler::takeSample(std::string_view reason) {
    const float speed = live_.speed;
    const float rpm = live_.rpm;
    // A finished run stays on the chart until the next one begins; it is drawn behind it from then on.
    if (runKept_) emptyChart();
    if (chart_.series1().empty()) {
        lastSpeed_ = speed;
        lastRpm_ = rpm;
        speedDelta_ = 0.0f;
        rpmDelta_ = 0.0f;
        maximumSpeed_ = 0.0f;
        stopwatch_.restart();
        show("Charting started (" + std::string(reason) + ")!");
    } else {
        // Values at the ends of the float range can differ by more than a float holds: such a sample
        // is no point of the chart.
        if (!std::isfinite(speed - lastSpeed_) || !std::isfinite(rpm - lastRpm_)) return;
        speedDelta_ = speed - lastSpeed_;
        rpmDelta_ = rpm - lastRpm_;
        lastSpeed_ = speed;
        lastRpm_ = rpm;
        if (speed > maximumSpeed_) maximumSpeed_ = speed;
        // A chart taken up again after a stop keeps counting time, instead of piling every new point
        // onto the moment it stopped.
        stopwatch_.start();
    }

    const auto quantity = [this](const ChoiceField& axis) -> float {
        switch (static_cast<GraphQuantity>(axis.index())) {
            case GraphQuantity::Time: return static_cast<float>(stopwatch_.elapsedSeconds());
            case GraphQuantity::Speed: return live_.speed;
            case GraphQuantity::Rpm: return live_.rpm;
            case GraphQuantity::SpeedDelta: return speedDelta_;
            case GraphQuantity::RpmDelta: return rpmDelta_;
            case GraphQuantity::Torque: return live_.torque;
        }
        return 0.0f;
    };
    const float x = quantity(fields_.cbGraphX);
    const float y = quantity(fields_.cbGraphY);

    if (!dynoSelected()) {
        chart_.addPoint(ChartSeriesId::Series1, {x, y, gearColour(live_.gear), live_.gear});
        return;
    }
    const DynoValues dyno = dynoValues(live_.torque, live_.rpm, y);
    // Torque and revolutions each finite can still give a power beyond the float range.
    for (const float value : {dyno.kw, dyno.bhp, dyno.nm, dyno.lbft})
        if (!std::isfinite(value)) return;
    const bool si = fields_.cSi.checked();
    chart_.addPoint(ChartSeriesId::Series1, {x, si ? dyno.nm : dyno.lbft, chart_colour::Blue, live_.gear});
    chart_.addPoint(ChartSeriesId::Series2, {x, si ? dyno.kw : dyno.bhp, chart_colour::Red, live_.gear});

    // Peaks stay in Nm and kW whatever the units shown.
    if (static_cast<double>(y) > fields_.veMaxTq.value()) {
        fields_.veMaxTq.setValue(static_cast<double>(y));
        chart_.setText(ChartText::MaxTorqueLabel, maxTorqueText(dyno, x));
    }
    if (static_cast<double>(dyno.kw) > fields_.veMaxHP.value()) {
        fields_.veMaxHP.setValue(static_cast<double>(dyno.kw));
        chart_.setText(ChartText::MaxPowerLabel, maxPowerText(dyno, x));
    }
}

void GraphSampler::stopCharting(std::string_view reason) { stop(reason, true); }

void GraphSampler::stop(std::string_view reason, bool sendPeaks) {
    stopwatch_.stop();
    waitingSince_.reset();
    streamsSeen_ = false;
    doGraphing_ = false;
    fields_.cGraphReading.setChecked(false);
    finishRun();
    stopReason_ = reason;
    show("Charting stopped (" + std::string(reason) + ").");
    if (sendPeaks && dynoSelected()) {
        showLabelLater(kMaxPowerMessageDelay, ChartText::MaxPowerLabel);
        showLabelLater(kMaxTorqueMessageDelay, ChartText::MaxTorqueLabel);
    }
}

void GraphSampler::finishRun() {
    // The next start waits for the streams afresh.
    waitingSince_.reset();
    streamsSeen_ = false;
    if (runKept_ || chart_.series1().empty()) return;
    runKept_ = true;
    Run run = runFromChart(chart_, chartCsvLayout(fields_));
    // A fragment stays on the chart until the next run, but is no run to compare with.
    if (shortRunReason(run)) return;
    runs_.setOnChart(runs_.keep(std::move(run)));
}

void GraphSampler::reset() {
    doGraphing_ = false;
    maximumSpeed_ = 0.0f;
    stopwatch_.reset();
    emptyChart();
}

void GraphSampler::emptyChart() {
    runKept_ = false;
    runs_.setOnChart(std::nullopt);
    chart_.clear(ChartSeriesId::Series1);
    chart_.clear(ChartSeriesId::Series2);
    fields_.veMaxHP.setValue(0.0);
    fields_.veMaxTq.setValue(0.0);
    chart_.setText(ChartText::MaxTorqueLabel, "");
    chart_.setText(ChartText::MaxPowerLabel, "");
}

void GraphSampler::show(const std::string& text) const {
    if (showGameMessage_ && !text.empty()) showGameMessage_(text);
}

// The label is read when the delay is over, so a reset in between leaves nothing to send.
void GraphSampler::showLabelLater(Milliseconds delay, ChartText label) {
    scheduler_.after(delay, [this, alive = std::weak_ptr<const int>(alive_), label] {
        if (alive.expired()) return;
        show(chart_.text(label));
    });
}

bool GraphSampler::dynoSelected() const {
    return fields_.rgGraphType.index() == static_cast<int>(GraphPreset::Dyno);
}

}  // namespace gw
