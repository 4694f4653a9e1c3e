// The game's static data tables as it ships them: the twelve car types with their factory values and
// the three demo-car records.
#pragma once

#include "game/memory_map.h"
#include "sim/image_plan.h"

namespace gw::sim {

void layOutCarTypeTable(ImagePlan& plan, const MemoryMap& map, bool family06);
void layOutDemoCars(ImagePlan& plan, const MemoryMap& map);

}  // namespace gw::sim
