// The graph's sampler: on every tick of the graph timer it reads the live data, decides from the start
// conditions whether to take a sample, adds the point(s) to the chart, tracks the dyno peaks and stops
// charting when a stop condition fires, telling the driver in the game.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "fields/graph_fields.h"
#include "fields/int_field.h"
#include "game/game_session.h"
#include "game/live_receiver.h"
#include "graph/chart_model.h"
#include "graph/live_data.h"
#include "graph/run_history.h"
#include "graph/stopwatch.h"
#include "platform/clock.h"

namespace gw {

// Shows a short text inside the game (or drops it when the game is not in front).
using GameMessageSink = std::function<void(const std::string&)>;

// The peak messages follow the stop message with these delays, so the three don't overwrite each
// other in the game's one chat-shortcut slot.
inline constexpr Milliseconds kMaxPowerMessageDelay{1000};
inline constexpr Milliseconds kMaxTorqueMessageDelay{1500};
// How long charting from the UDP streams waits for a first packet before it gives up.
inline constexpr Milliseconds kLiveDataWait{3000};

// The source texts of the chart.
inline constexpr std::string_view kSourceMemoryText = "Live data: game memory";
inline constexpr std::string_view kSourceOutSimText = "Live data: OutSim";
inline constexpr std::string_view kSourceOutGaugeText = "Live data: OutGauge";
// How to get OutSim's drive block, which the dyno needs without memory.
std::string noDriveDataText();
// What charting from the streams waits for, with the port they must reach.
std::string waitingForStreamsText(std::uint16_t port);
// Why charting stopped when no stream came at all.
std::string noStreamsText(std::uint16_t port);
inline constexpr std::string_view kNoLiveDataReason = "no live data";

class GraphSampler {
public:
    // `redline` is the engine page's `seRedline`, which the stop-on-RPM condition measures against.
    // Finished charts are kept in `runs`. `live` (may be null) receives the game's UDP streams: the
    // second source of live data, and the only one on a release no memory map knows.
    GraphSampler(GameSession& session, GraphFields& fields, const IntField& redline, ChartModel& chart,
                 RunHistory& runs, const Clock& clock, Scheduler& scheduler, GameMessageSink showGameMessage,
                 LiveReceiver* live = nullptr);
    GraphSampler(const GraphSampler&) = delete;
    GraphSampler& operator=(const GraphSampler&) = delete;

    // One tick of the graph timer (`tGraphTimer`).
    void tick();
    // Ends charting for `reason` ("RPMs", "brakes", ...): stops the stopwatch and the timer, tells the
    // driver and, for a dyno chart, sends the two peak texts a little later.
    void stopCharting(std::string_view reason);
    // `sbResetClick`: an empty chart with no peaks, a stopwatch at zero and no maximum speed; the next
    // sample starts a new chart. A run already kept stays in the history.
    void reset();
    // Charting has ended: the chart's points, if any, are kept as a run, and the next sample starts a
    // new chart instead of adding to this one. Called by every stop and when "Graphing enabled" is
    // cleared; a second call for the same chart does nothing.
    void finishRun();

    bool doGraphing() const { return doGraphing_; }
    float maximumSpeed() const { return maximumSpeed_; }
    float speedDelta() const { return speedDelta_; }
    float rpmDelta() const { return rpmDelta_; }
    const Stopwatch& stopwatch() const { return stopwatch_; }
    // Why charting last stopped ("not on track" included); empty when it has not stopped since start.
    const std::string& stopReason() const { return stopReason_; }
    // The values of the last tick that reached the game, as shown.
    const LiveValues& liveValues() const { return live_; }
    // Where the last tick took its values.
    GraphSource source() const { return source_; }
    // The receiver of the UDP streams; null without one.
    LiveReceiver* receiver() const { return receiver_; }

private:
    // Reads this tick's values from the source in use; false when there are none to chart this tick
    // (charting waits, or has stopped).
    bool readSource();
    bool readStreams();
    void setSourceText(std::string_view text);
    void takeSample(std::string_view reason);
    void emptyChart();
    void stop(std::string_view reason, bool sendPeaks);
    void show(const std::string& text) const;
    void showLabelLater(Milliseconds delay, ChartText label);
    bool dynoSelected() const;

    GameSession& session_;
    GraphFields& fields_;
    const IntField& redline_;
    ChartModel& chart_;
    RunHistory& runs_;
    Scheduler& scheduler_;
    const Clock& clock_;
    GameMessageSink showGameMessage_;
    LiveReceiver* receiver_;
    GraphSource source_ = GraphSource::Memory;
    // Charting from the streams: since when no packet has come, and whether any came in this run.
    std::optional<std::chrono::nanoseconds> waitingSince_;
    bool streamsSeen_ = false;
    Stopwatch stopwatch_;

    LiveValues live_;
    bool doGraphing_ = false;
    float lastSpeed_ = 0.0f;
    float lastRpm_ = 0.0f;
    float speedDelta_ = 0.0f;
    float rpmDelta_ = 0.0f;
    float maximumSpeed_ = 0.0f;
    // The chart's points are a finished run already kept in the history.
    bool runKept_ = false;
    std::string stopReason_;
    // Delayed messages check it, so a sampler that is gone sends nothing.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace gw
