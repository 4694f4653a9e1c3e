// Every page's field set in one place, for the app model, the window and the command line.
#pragma once

#include <string_view>
#include <vector>

#include "fields/car_type_fields.h"
#include "fields/demo_engine_fields.h"
#include "fields/demo_wheel_fields.h"
#include "fields/engine_fields.h"
#include "fields/graph_fields.h"
#include "fields/on_track_fields.h"
#include "fields/tweak_fields.h"

namespace gw {

class FieldSets {
public:
    // Besides what each page wires itself, a user selection in a demo car's engine-type list
    // re-applies the engine page's cylinder limit, as a selection in `cbEngineType` does.
    FieldSets();
    FieldSets(const FieldSets&) = delete;
    FieldSets& operator=(const FieldSets&) = delete;

    CarTypeFields carTypes;
    EngineFields engine;
    OnTrackFields onTrack;
    DemoEngineFields demoEngine;
    DemoWheelFields demoWheels;
    TweakFields tweaks;
    GraphFields graph;

    std::vector<FieldPage*> pages();
    // Names are unique across the window, so these search every page.
    Field* find(std::string_view name) const;
    FieldGroup* findGroup(std::string_view name) const;
};

}  // namespace gw
