// The whole graph of the engine page in one object for the app model, the window and the command
// line: chart model, sampler, presets and timer, with the graph controls' actions wired to them.
#pragma once

#include "fields/check_field.h"
#include "fields/graph_fields.h"
#include "fields/int_field.h"
#include "game/game_session.h"
#include "graph/chart_model.h"
#include "graph/graph_presets.h"
#include "graph/graph_sampler.h"
#include "graph/graph_timer.h"
#include "graph/run_history.h"
#include "platform/clock.h"

namespace gw {

class Graph {
public:
    // Wires `cGraphReading` (runs the timer), `cSi` (cSiClick) and a user's choice in `rgGraphType`
    // (rgGraphTypeClick). `redline` is the engine page's `seRedline`, `freezeCar` the tweaks'
    // `cFreezeCar`. The fields must outlive the graph. `live` (may be null) receives the game's UDP
    // streams, which the graph asks for while "Graphing enabled" is checked.
    Graph(GameSession& session, GraphFields& fields, const IntField& redline, CheckField& freezeCar,
          const Clock& clock, Scheduler& scheduler, GameMessageSink showGameMessage, LiveReceiver* live = nullptr);
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    ~Graph();

    // Start-up of the window: an empty chart and the selected preset (the dyno at first).
    void startUp();

    // Empties the current run only; the kept runs stay.
    void sbResetClick() { sampler_.reset(); }
    // Forgets every kept run.
    void clearRuns() { runs_.clear(); }
    void rgGraphTypeClick();
    void cSiClick() { presets_.cSiClick(); }
    // The supervisor's title while the engine page shows: the driver's name and car.
    void setTitle(const std::string& name, const std::string& car);

    ChartModel& chart() { return chart_; }
    const ChartModel& chart() const { return chart_; }
    RunHistory& runs() { return runs_; }
    const RunHistory& runs() const { return runs_; }
    GraphSampler& sampler() { return sampler_; }
    const GraphSampler& sampler() const { return sampler_; }
    const GraphTimer& timer() const { return timer_; }

private:
    // The streams every graph interval, in the game's hundredths of a second (at least one).
    void askForStreams();

    GameSession& session_;
    GraphFields& fields_;
    CheckField& freezeCar_;
    LiveReceiver* live_;
    ChartModel chart_;
    RunHistory runs_;
    GraphSampler sampler_;
    GraphPresets presets_;
    GraphTimer timer_;
    // However charting ends (a stop condition, the user, leaving the track), the chart becomes a run.
    ScopedObserver readingObserver_;
    ScopedObserver intervalObserver_;
};

}  // namespace gw
