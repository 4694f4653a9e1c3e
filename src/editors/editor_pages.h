// The five editor pages and the tyre colour tools over one set of fields, with the page actions the
// window's tabs and buttons (and the command line) call by page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "editors/car_type_editor.h"
#include "editors/demo_engine_editor.h"
#include "editors/demo_wheel_editor.h"
#include "editors/engine_editor.h"
#include "editors/on_track_editor.h"
#include "editors/random_source.h"
#include "editors/tyre_colour_tools.h"
#include "fields/field_sets.h"

namespace gw {

enum class EditorPage : std::uint8_t { CarTypes, Engine, OnTrack, DemoEngines, DemoWheels };
inline constexpr std::array<EditorPage, 5> kEditorPages = {EditorPage::CarTypes, EditorPage::Engine,
                                                           EditorPage::OnTrack, EditorPage::DemoEngines,
                                                           EditorPage::DemoWheels};

class EditorPages {
public:
    // `syncingFromGame` is the program's `SyncingFromGame` flag; `random` its generator, seeded once.
    EditorPages(GameSession& session, FieldSets& fields, Prompter& prompter, bool& syncingFromGame,
                RandomSource& random);

    // Window creation: the car types get the factory values of family 0.7, as no release is known yet.
    void startUp();
    // The supervisor's first tick of an attachment, after the memory map was selected and the patch
    // states mirrored: the car-type layout of the release family, then the car types from the game.
    void mapSelected();

    // The tab's show action (`tabCarTypeShow`, `tabEngineShow`, ...).
    void show(EditorPage page);
    // The page's Read and Write buttons, with the messages the window shows.
    void read(EditorPage page);
    void write(EditorPage page);
    // Why the page's Read or Write would do nothing now ("LFS is not running.", "You must be on
    // track.", "You must be on track or in the garage."), or nothing when it can act.
    std::optional<std::string_view> unavailableReason(EditorPage page);

    CarTypeEditor carTypes;
    EngineEditor engine;
    OnTrackEditor onTrack;
    TyreColourTools tyreColours;
    DemoEngineEditor demoEngines;
    DemoWheelEditor demoWheels;

private:
    GameSession& session_;
    FieldSets& fields_;
};

}  // namespace gw
