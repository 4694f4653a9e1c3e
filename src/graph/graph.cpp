/*
 * Builds the graph's parts and ties the page's controls to them. The timer's beats run the
 * sampler's tick, the unit box and the preset choice run the presets, and changes to the reading
 * box or the interval ask the live receiver for the game's streams.
 */
#include "graph/graph.h"

#include <utility>

namespace gw {

Graph::Graph(GameSession& session, GraphFields& fields, const IntField& redline, CheckField& freezeCar,
             const Clock& clock, Scheduler& scheduler, GameMessageSink showGameMessage, LiveReceiver* live)
    : session_(session),
      fields_(fields),
      freezeCar_(freezeCar),
      live_(live),
      sampler_(session, fields, redline, chart_, runs_, clock, scheduler, std::move(showGameMessage), live),
      presets_(fields, freezeCar, chart_, sampler_),
      timer_(fields, scheduler, clock, [this] { sampler_.tick(); }) {
    fields_.cSi.setClickAction([this](CheckField&) { presets_.cSiClick(); });
    fields_.rgGraphType.setSelectAction([this](ChoiceField&) { rgGraphTypeClick(); });
    readingObserver_ = ScopedObserver(fields_.cGraphReading, [this](Field&, FieldChange change) {
        if (change != FieldChange::Value) return;
        // When the box is unchecked, what was drawn is kept as a run before the streams are
        // requested anew.
        if (!fields_.cGraphReading.checked()) sampler_.finishRun();
        askForStreams();
    });
    intervalObserver_ = ScopedObserver(fields_.seGraphReadInterval, [this](Field&, FieldChange change) {
        if (change == FieldChange::Value && fields_.cGraphReading.checked()) askForStreams();
    });
}

void Graph::askForStreams() {
    if (!live_) return;
    // Integer division truncates: 250 gives 25, while anything under 10, negatives included, gives
    // at most 0 and is raised to 1.
    const int hundredths = fields_.seGraphReadInterval.value() / 10;
    live_->wantStreams(fields_.cGraphReading.checked(), hundredths < 1 ? 1u : static_cast<unsigned>(hundredths));
}

Graph::~Graph() {
    // Both actions capture this, so they are cleared before the graph goes away.
    fields_.cSi.setClickAction(nullptr);
    fields_.rgGraphType.setSelectAction(nullptr);
}

void Graph::startUp() {
    // Resetting first empties the chart without keeping it as a run, so the preset's own finishRun
    // finds nothing to keep.
    sampler_.reset();
    rgGraphTypeClick();
}

void Graph::rgGraphTypeClick() {
    presets_.rgGraphTypeClick();
    // "Freeze car!" says what the game does: with no game there is no frozen car, whatever the preset
    // asks for; the box follows the game once one is attached.
    if (!session_.running() && freezeCar_.checked()) freezeCar_.setChecked(false);
}

void Graph::setTitle(const std::string& name, const std::string& car) {
    chart_.setText(ChartText::Title, name + ", " + car);
}

}  // namespace gw
