// The graph controls of the engine page: live data, start/stop conditions, axes, presets and
// units, with the form's start values.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "fields/field_page.h"

namespace gw {

// Items of `cbGraphX` and `cbGraphY` (index 0 to 5) and of `rgGraphType`.
extern const std::array<std::string_view, 6> kGraphQuantityItems;
extern const std::array<std::string_view, 4> kGraphPresetItems;
// Items of `cbGraphSource`: where the graph takes the engine's values when both can give them.
extern const std::array<std::string_view, 2> kGraphSourceItems;

enum class GraphQuantity { Time = 0, Speed = 1, Rpm = 2, SpeedDelta = 3, RpmDelta = 4, Torque = 5 };
enum class GraphPreset { Dyno = 0, Acceleration = 1, Rpm = 2, SpeedRace = 3 };
enum class GraphSource { Memory = 0, OutSim = 1 };

class GraphFields : public FieldPage {
public:
    GraphFields();

    CheckField cGraphReading{"cGraphReading"};                          // "Graphing enabled"
    IntField seGraphReadInterval{"seGraphReadInterval", 1, 1000, 10, 10};  // ms
    ChoiceField cbGraphX{"cbGraphX", itemList(kGraphQuantityItems)};
    ChoiceField cbGraphY{"cbGraphY", itemList(kGraphQuantityItems)};

    // "Auto start / stop tracing"
    CheckField cGraphStartSpeed{"cGraphStartSpeed"};
    FloatField veGraphStartSpeed{"veGraphStartSpeed", 3, 50.0};  // km/h
    CheckField cGraphStartRPM{"cGraphStartRPM"};
    FloatField veGraphStartRPM{"veGraphStartRPM", 3, 2000.0};
    CheckField cGraphStartGas{"cGraphStartGas", true};
    CheckField cGraphStartGreen{"cGraphStartGreen"};
    CheckField cGraphStartGear{"cGraphStartGear"};
    IntField veStartGear{"veStartGear", -1, 9};
    CheckField cGraphStopRPM{"cGraphStopRPM", true};
    FloatField veGraphStopRPM{"veGraphStopRPM", 3, 100.0};  // RPM below redline
    CheckField cGraphStopDecel{"cGraphStopDecel", true};
    CheckField cGraphStopBrake{"cGraphStopBrake", true};
    CheckField cGraphStopFinished{"cGraphStopFinished"};

    CheckField cSi{"cSi", true};  // "SI units"

    // "Live data"
    FloatField veRPM{"veRPM", 4};
    FloatField veSpeed{"veSpeed", 4};  // km/h
    IntField veGear{"veGear", std::nullopt, std::nullopt};  // game byte - 1
    FloatField veGraphGearRatio{"veGraphGearRatio", 4};
    FloatField veTorque{"veTorque", 4};

    // Peaks of the current chart; hidden and read-only.
    FloatField veMaxTq{"veMaxTq", 3};
    FloatField veMaxHP{"veMaxHP", 3};

    // "Live data from": the game's memory (where a memory map knows the release) or its OutSim stream.
    ChoiceField cbGraphSource{"cbGraphSource", itemList(kGraphSourceItems), 0};

    ChoiceField rgGraphType{"rgGraphType", itemList(kGraphPresetItems), 0, ChoiceStyle::Radio};  // "Graph presets"

    FieldGroup gbGraphStartStop{"gbGraphStartStop", "Auto start / stop tracing"};
    FieldGroup gbLiveData{"gbLiveData", "Live data"};
};

}  // namespace gw
