// The demo-car wheels editor: tyre, rim, track, camber and wheel-position values of XFG, XRG and FBM
// between the game and the page, and their factory values. XFG has one tyre and rim size for both
// axles: its rear fields show the front values and are never written.
#pragma once

#include <array>
#include <vector>

#include "fields/demo_wheel_fields.h"
#include "game/game_session.h"
#include "platform/prompter.h"

namespace gw {

class DemoWheelEditor {
public:
    DemoWheelEditor(GameSession& session, DemoWheelFields& fields, Prompter& prompter);

    // `ReadDemoWheels`: XFG's 13 values (its rear tyre and rim sizes from the front addresses), then
    // the 16 of XRG and of FBM.
    void readDemoWheels();
    // `WriteDemoWheels`: XFG's nine values with addresses of their own, then XRG's and FBM's 16.
    void writeDemoWheels();
    // `LoadDemoWheelDefaults`: the page only; fields the table does not set keep their content.
    void loadDemoWheelDefaults();

    // Reads while the game is attached; silent otherwise.
    void sbDemoWheelsReadClick();
    // Writes while the game is attached, else "LFS is not running.".
    void sbDemoWheelsWriteClick();
    void sbDemoWheelsDefaultClick() { loadDemoWheelDefaults(); }
    void tabDemoWheelsShow() { sbDemoWheelsReadClick(); }

private:
    struct WheelValue {
        FloatField* field;
        const MapEntry DemoCarEntries::* address;
    };

    GameSession& session_;
    DemoWheelFields& fields_;
    Prompter& prompter_;
    std::array<std::vector<WheelValue>, kDemoCarCount> reads_;
    std::array<std::vector<WheelValue>, kDemoCarCount> writes_;
};

}  // namespace gw
