// The four ready-made graph set-ups and the unit switch: axis choices, axis titles, start and stop
// conditions, and the dyno's car freeze.
#pragma once

#include "fields/check_field.h"
#include "fields/graph_fields.h"
#include "graph/chart_model.h"
#include "graph/graph_sampler.h"

namespace gw {

class GraphPresets {
public:
    // `freezeCar` is `cFreezeCar`: checking or clearing it runs its own click action (freezing the car).
    GraphPresets(GraphFields& fields, CheckField& freezeCar, ChartModel& chart, GraphSampler& sampler);

    // `rgGraphTypeClick`: applies the preset selected in `rgGraphType` to an empty chart; what was
    // drawn is kept as a run.
    void rgGraphTypeClick();
    // `cSiClick`: the left-axis title for the unit setting, then an empty chart (what was drawn is kept
    // as a run).
    void cSiClick();

private:
    GraphFields& fields_;
    CheckField& freezeCar_;
    ChartModel& chart_;
    GraphSampler& sampler_;
};

}  // namespace gw
