/*
 * Binds, for each of the kDemoCarCount demo cars, eighteen page fields to absolute addresses in
 * that car's DemoCarEntries. It then reads them all under one memory snapshot or writes them all
 * in one write batch. Field names are built from the control prefix, "Demo", the car code and a
 * suffix. The click handlers check that the game is attached; read and write themselves do not.
 */
#include "editors/demo_engine_editor.h"

#include <string>

#include "editors/editor_messages.h"
#include "fields/defaults.h"
#include "game/block_snapshot.h"
#include "game/locations.h"

namespace gw {
namespace {

struct DemoColumn {
    std::string_view prefix;  // control kind: "cb", "ve" or "se"
    std::string_view suffix;  // after "Demo" and the car code
    // Pointer to the DemoCarEntries member with the value's map entry; the entries are fetched
    // from the session's map per car at each read or write.
    MapEntry DemoCarEntries::* address;
    FieldCodec codec;
};

const std::array<DemoColumn, 18> kDemoEngineColumns = {{
    {"cb", "CarType", &DemoCarEntries::CarTypeAddress, codec::choice(choice_codes::demoCarType)},
    {"cb", "Turbo", &DemoCarEntries::TurboAddress, codec::choice(choice_codes::demoTurbo)},
    {"ve", "EngineCC", &DemoCarEntries::EngineCCAddress, codec::single()},
    {"se", "Cylinders", &DemoCarEntries::CylindersAddress, codec::byte()},
    {"cb", "EngineType", &DemoCarEntries::EngineTypeAddress, codec::choice(choice_codes::engineType)},
    {"ve", "Power1", &DemoCarEntries::Power1Address, codec::single()},
    {"ve", "Power2", &DemoCarEntries::Power2Address, codec::single()},
    {"ve", "Power3", &DemoCarEntries::Power3Address, codec::single()},
    {"ve", "TurboPressure", &DemoCarEntries::TurboPressureAddress, codec::single()},
    {"ve", "TurboLag", &DemoCarEntries::TurboLagAddress, codec::single()},
    {"cb", "Drivetrain", &DemoCarEntries::DrivetrainAddress, codec::choice(choice_codes::demoDrivetrain)},
    {"cb", "GearboxType", &DemoCarEntries::GearboxTypeAddress, codec::choice(choice_codes::demoGearboxType)},
    {"se", "Redline", &DemoCarEntries::RedlineAddress, codec::rpm()},
    {"ve", "FuelTank", &DemoCarEntries::FuelTankAddress, codec::single()},
    {"ve", "EnginePos", &DemoCarEntries::EnginePosAddress, codec::single()},
    {"ve", "MassHeight", &DemoCarEntries::MassHeightAddress, codec::single()},
    {"ve", "WeightDistribution", &DemoCarEntries::WeightDistributionAddress, codec::single()},
    {"ve", "WindResistance", &DemoCarEntries::WindResistanceAddress, codec::single()},
}};

}  // namespace

DemoEngineEditor::DemoEngineEditor(GameSession& session, DemoEngineFields& fields, Prompter& prompter)
    : session_(session), fields_(fields), prompter_(prompter) {
    for (std::size_t car = 0; car < kDemoCarCount; ++car) {
        for (const DemoColumn& column : kDemoEngineColumns) {
            // Example: for car code C the Turbo column yields "cbDemo" + C + "Turbo".
            const std::string name = std::string(column.prefix) + "Demo" + std::string(kDemoCarCodes[car]) +
                                     std::string(column.suffix);
            // The codec is passed to bindField as well, and the bound field's address is kept so
            // later passes need no name lookup.
            cars_[car].push_back({&bindField(fields_, name, column.codec), column.address, column.codec});
        }
    }
}

void DemoEngineEditor::readDemoEngines() {
    // No attached check is made here; the click handlers make it before calling.
    const SnapshotScope snapshot(session_.memory());
    for (std::size_t car = 0; car < kDemoCarCount; ++car) {
        // The car index serves both as the DemoCar value here and as the kDemoCarCodes index used
        // for binding, so those two orders must agree.
        const DemoCarEntries& entries = session_.map().demo(static_cast<DemoCar>(car));
        for (const DemoValue& value : cars_[car]) {
            readField(session_.memory(), absoluteEntry(entries.*value.address), *value.field, value.codec);
        }
    }
}

void DemoEngineEditor::writeDemoEngines() {
    const WriteBatch batch(session_.memory());
    for (std::size_t car = 0; car < kDemoCarCount; ++car) {
        const DemoCarEntries& entries = session_.map().demo(static_cast<DemoCar>(car));
        for (const DemoValue& value : cars_[car]) {
            writeField(session_.memory(), absoluteEntry(entries.*value.address), *value.field, value.codec);
        }
    }
}

void DemoEngineEditor::loadDemoEngineDefaults() { applyDemoEngineDefaults(fields_); }

void DemoEngineEditor::sbDemoReadClick() {
    // When not attached this returns without a message, unlike the write handler.
    if (session_.running()) readDemoEngines();
}

void DemoEngineEditor::sbDemoWriteClick() {
    // A write without a game is reported as an error and nothing is written.
    if (!session_.running()) {
        prompter_.showMessage(MessageKind::Error, std::string(editor_text::kNotRunning));
        return;
    }
    writeDemoEngines();
}

}  // namespace gw
