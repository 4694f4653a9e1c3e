#include "graph/graph.h"

#include <utility>

namespace gw {

Graph::Graph(GameSession& session, GraphFields& fields, const IntField& redline, CheckField& freezeCar,
             const Clock& clock, Scheduler& scheduler, GameMessageSink showGameMessage)
    : session_(session),
      fields_(fields),
      freezeCar_(freezeCar),
      sampler_(session, fields, redline, chart_, runs_, clock, scheduler, std::move(showGameMessage)),
      presets_(fields, freezeCar, chart_, sampler_),
      timer_(fields, scheduler, clock, [this] { sampler_.tick(); }) {
    fields_.cSi.setClickAction([this](CheckField&) { presets_.cSiClick(); });
    fields_.rgGraphType.setSelectAction([this](ChoiceField&) { rgGraphTypeClick(); });
    readingObserver_ = ScopedObserver(fields_.cGraphReading, [this](Field&, FieldChange change) {
        if (change == FieldChange::Value && !fields_.cGraphReading.checked()) sampler_.finishRun();
    });
}

Graph::~Graph() {
    fields_.cSi.setClickAction(nullptr);
    fields_.rgGraphType.setSelectAction(nullptr);
}

void Graph::startUp() {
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
