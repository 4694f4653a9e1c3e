/*
 * Routes the window's page actions (show, read, write, and why a page cannot act) to the matching
 * editor through a switch on EditorPage, and builds all six editors over one FieldSets. startUp
 * gives the car-type fields their factory values before any release is known. mapSelected runs
 * once the memory map is chosen: it applies the release family's car-type layout, then reads the
 * car types from the game. Each switch handles all five EditorPage values and returns from its
 * case.
 */
#include "editors/editor_pages.h"

#include "editors/editor_messages.h"
#include "fields/defaults.h"
#include "game/release.h"

namespace gw {

// The editors take the parameters rather than session_ and fields_, because those two members are
// declared after the editors and so are initialised last.
EditorPages::EditorPages(GameSession& session, FieldSets& fields, Prompter& prompter, bool& syncingFromGame,
                         RandomSource& random)
    : carTypes(session, fields.carTypes),
      engine(session, fields.engine, prompter, syncingFromGame),
      onTrack(session, fields.onTrack, prompter),
      tyreColours(fields.onTrack, prompter, random),
      demoEngines(session, fields.demoEngine, prompter),
      demoWheels(session, fields.demoWheels, prompter),
      session_(session),
      fields_(fields) {}

void EditorPages::startUp() { applyCarTypeDefaults(fields_.carTypes, false); }

void EditorPages::mapSelected() {
    // The layout goes first, so the read that follows fills the fields of the selected family's
    // layout.
    carTypes.applyCarTypeLayout(session_.family06());
    carTypes.readCarTypes();
}

void EditorPages::show(EditorPage page) {
    switch (page) {
        case EditorPage::CarTypes: carTypes.tabCarTypeShow(); return;
        case EditorPage::Engine: engine.tabEngineShow(); return;
        case EditorPage::OnTrack: onTrack.tabOnTrackShow(); return;
        case EditorPage::DemoEngines: demoEngines.tabDemoCarsShow(); return;
        case EditorPage::DemoWheels: demoWheels.tabDemoWheelsShow(); return;
    }
}

void EditorPages::read(EditorPage page) {
    switch (page) {
        case EditorPage::CarTypes: carTypes.sbReadCTClick(); return;
        case EditorPage::Engine: engine.sbReadEngineClick(); return;
        case EditorPage::OnTrack: onTrack.sbReadOTClick(); return;
        case EditorPage::DemoEngines: demoEngines.sbDemoReadClick(); return;
        case EditorPage::DemoWheels: demoWheels.sbDemoWheelsReadClick(); return;
    }
}

void EditorPages::write(EditorPage page) {
    switch (page) {
        case EditorPage::CarTypes: carTypes.sbWriteCTClick(); return;
        case EditorPage::Engine: engine.sbWriteEngineClick(); return;
        case EditorPage::OnTrack: onTrack.sbWriteOTClick(); return;
        case EditorPage::DemoEngines: demoEngines.sbDemoWriteClick(); return;
        case EditorPage::DemoWheels: demoWheels.sbDemoWheelsWriteClick(); return;
    }
}

// The running check comes first for every page, so the engine and on-track editors are asked only
// while the game is attached; the car-type and demo pages report nothing beyond it.
std::optional<std::string_view> EditorPages::unavailableReason(EditorPage page) {
    if (!session_.running()) return editor_text::kNotRunning;
    if (page == EditorPage::Engine) return engine.unavailableReason();
    if (page == EditorPage::OnTrack) return onTrack.unavailableReason();
    return std::nullopt;
}

}  // namespace gw
