// The demo-car engine editor: the engine and chassis records of XFG, XRG and FBM in the game's static
// data, between the game and the page, and their factory values.
#pragma once

#include <array>
#include <vector>

#include "editors/field_codec.h"
#include "fields/demo_engine_fields.h"
#include "game/game_session.h"
#include "platform/prompter.h"

namespace gw {

class DemoEngineEditor {
public:
    DemoEngineEditor(GameSession& session, DemoEngineFields& fields, Prompter& prompter);

    // `ReadDemoEngines`: XFG, XRG, FBM, each car's 18 values in record order.
    void readDemoEngines();
    // `WriteDemoEngines`: the same order. A list with no selection leaves the game's byte as it is.
    void writeDemoEngines();
    // `LoadDemoEngineDefaults`: the page only, never the game.
    void loadDemoEngineDefaults();

    // Reads while the game is attached; silent otherwise.
    void sbDemoReadClick();
    // Writes while the game is attached, else "LFS is not running.".
    void sbDemoWriteClick();
    void sbDemoDefaultClick() { loadDemoEngineDefaults(); }
    void tabDemoCarsShow() { sbDemoReadClick(); }

private:
    struct DemoValue {
        Field* field;
        const MapEntry DemoCarEntries::* address;
        FieldCodec codec;
    };

    GameSession& session_;
    DemoEngineFields& fields_;
    Prompter& prompter_;
    std::array<std::vector<DemoValue>, kDemoCarCount> cars_;
};

}  // namespace gw
