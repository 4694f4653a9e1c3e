// Checks a memory map against a running game without knowing the true values: the probe, the status
// texts, the pointer anchors, the car-type table and demo-car redlines, the code-patch sites and the
// wheel chain each give one line that holds or fails, with what was read. For whoever maps a new release.
#pragma once

#include "game/game_memory.h"
#include "game/release.h"

#include <string>
#include <vector>

namespace gw {

struct MapCheckLine {
    bool ok = false;
    std::string text;  // what was checked and what was read

    // "ok   TEXT" or "FAIL TEXT"
    std::string line() const { return (ok ? "ok   " : "FAIL ") + text; }
};

// Entries the map leaves out are not checked.
std::vector<MapCheckLine> checkMap(const GameMemory& memory, const Release& release);

}  // namespace gw
