// A player's car laid out in a memory image, the graph's fields and a manual clock: enough to drive the
// graph tick by tick and see every message it sends.
#pragma once

#include <string>
#include <vector>

#include "fields/check_field.h"
#include "fields/graph_fields.h"
#include "fields/int_field.h"
#include "graph/graph.h"
#include "graph/live_data.h"
#include "platform/clock.h"
#include "support/fake_session.h"

namespace gw::testing {

// Members are declared in dependency order. graph comes last, so it is built after the session,
// fields, clock and logs it takes, and destroyed before them.
class GraphFixture {
public:
    // Fake addresses for the car list and the player's car; the constructor maps each in the
    // image.
    static constexpr GameAddress kCarList = 0x10000000;
    static constexpr GameAddress kCar = 0x20000000;

    explicit GraphFixture(Release release = builtInRelease("7D"), int redlineRpm = 7000) : session(release) {
        redline.setValue(redlineRpm);
        const MemoryMap& map = session.map();
        // Maps the page holding the game's car-list pointer. Masking with ~0xFFF rounds down to a
        // 4096-byte boundary, and two pages cover a pointer lying near the end of one.
        session.image.map(*map.CarListPointer & ~0xFFFu, 0x2000);
        session.image.pokeU32(*map.CarListPointer, kCarList);
        session.image.map(kCarList, 0x1000);
        // Stores the car's address in the list entry at the player's slot offset, so reads of the
        // player's car land at kCar.
        session.image.pokeU32(kCarList + static_cast<GameAddress>(session.place().playerSlotOffset), kCar);
        session.image.map(kCar, 0x2000);
        // Logs the box state on each click, so tests see when and how often the freeze box
        // changed.
        freezeCar.setClickAction([this](CheckField& box) { freezeLog.push_back(box.checked()); });
        // The messages callback collects every text the graph sends, in order.
        graph = std::make_unique<Graph>(session, fields, redline, freezeCar, clock, clock,
                                        [this](const std::string& text) { messages.push_back(text); });
    }

    // Writes a float at the car's address plus the map's offset for that field.
    void poke(const MapEntry& offset, float value) { session.image.pokeFloat(kCar + *offset, value); }
    void pokeByte(const MapEntry& offset, std::uint8_t value) { session.image.pokeByte(kCar + *offset, value); }

    // Each setter divides out the factor a reading multiplies in, so setRpm(5000) reads back as
    // 5000 rpm to float precision.
    void setRpm(float rpm) { poke(session.map().EngineSpeedOffset, rpm / kRpmPerRadianPerSecond); }
    void setSpeedKmh(float kmh) { poke(session.map().SpeedOffset, kmh / kKmhPerMetrePerSecond); }
    void setTorque(float nm) { poke(session.map().TorqueOffset, nm); }
    void setGearByte(std::uint8_t byte) { pokeByte(session.map().GearOffset, byte); }
    void setThrottle(std::uint8_t byte) { pokeByte(session.map().ThrottleOffset, byte); }
    void setBrake(std::uint8_t byte) { pokeByte(session.map().BrakeOffset, byte); }
    void setRaceStart(std::uint8_t byte) { pokeByte(session.map().RaceStartOffset, byte); }
    void setRaceFinished(std::uint8_t byte) { pokeByte(session.map().RaceFinishedOffset, byte); }

    // Only the start and stop boxes a test checks itself.
    void clearConditions() {
        for (CheckField* box : {&fields.cGraphStartSpeed, &fields.cGraphStartRPM, &fields.cGraphStartGas,
                                &fields.cGraphStartGreen, &fields.cGraphStartGear, &fields.cGraphStopRPM,
                                &fields.cGraphStopDecel, &fields.cGraphStopBrake, &fields.cGraphStopFinished}) {
            box->setChecked(false);
        }
    }

    // One tick after `step` of time.
    void tick(std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
        clock.advance(step);
        graph->sampler().tick();
    }

    FakeSession session;
    GraphFields fields;
    IntField redline{"seRedline", 0, 99000, 100, 0};
    CheckField freezeCar{"cFreezeCar"};
    std::vector<bool> freezeLog;
    ManualClock clock;
    std::vector<std::string> messages;
    // Held by pointer so a test can destroy the graph while the clock and logs live on.
    std::unique_ptr<Graph> graph;
};

}  // namespace gw::testing
