/*
 * Binds the demo cars' wheel and tyre values, all floats, to page fields and moves them between
 * page and game with the unscaled single codec. The first car, bound from the XFG tables, has
 * separate read and write lists. Its read list fills the rear tyre and rim fields from the front
 * addresses, and its write list holds only fields with addresses of their own. Every other car
 * reads and writes the same sixteen values. Reads run under one snapshot and writes in one batch;
 * only the click handlers check that the game is attached.
 */
#include "editors/demo_wheel_editor.h"
#include "editors/field_codec.h"

#include <stdexcept>
#include <string>

#include "editors/editor_messages.h"
#include "fields/defaults.h"
#include "game/block_snapshot.h"
#include "game/locations.h"

namespace gw {
namespace {

struct WheelColumn {
    std::string_view suffix;  // after "veDemo" and the car code
    // Member pointer into DemoCarEntries; several columns may share one member, as the XFG read
    // table does.
    MapEntry DemoCarEntries::*address;
};

// XRG and FBM: read and written in this order.
const std::array<WheelColumn, 16> kFullCar = {{
    {"FrontTyresWidth", &DemoCarEntries::FrontTyresWidthAddress},
    {"FrontTyresHeight", &DemoCarEntries::FrontTyresHeightAddress},
    {"RearTyresWidth", &DemoCarEntries::RearTyresWidthAddress},
    {"RearTyresHeight", &DemoCarEntries::RearTyresHeightAddress},
    {"FrontRimsWidth", &DemoCarEntries::FrontRimsWidthAddress},
    {"FrontRimsHeight", &DemoCarEntries::FrontRimsHeightAddress},
    {"RearRimsWidth", &DemoCarEntries::RearRimsWidthAddress},
    {"RearRimsHeight", &DemoCarEntries::RearRimsHeightAddress},
    {"FrontLeftWPos", &DemoCarEntries::FrontLeftWPosAddress},
    {"FrontRightWPos", &DemoCarEntries::FrontRightWPosAddress},
    {"RearLeftWPos", &DemoCarEntries::RearLeftWPosAddress},
    {"RearRightWPos", &DemoCarEntries::RearRightWPosAddress},
    {"FrontTrack", &DemoCarEntries::FrontTrackAddress},
    {"RearTrack", &DemoCarEntries::RearTrackAddress},
    {"FrontCamber", &DemoCarEntries::FrontCamberAddress},
    {"RearCamber", &DemoCarEntries::RearCamberAddress},
}};

// XFG shows its one tyre and rim size in the rear fields too.
const std::array<WheelColumn, 13> kXfgRead = {{
    {"FrontTyresWidth", &DemoCarEntries::FrontTyresWidthAddress},
    {"FrontTyresHeight", &DemoCarEntries::FrontTyresHeightAddress},
    {"RearTyresWidth", &DemoCarEntries::FrontTyresWidthAddress},
    {"RearTyresHeight", &DemoCarEntries::FrontTyresHeightAddress},
    {"FrontRimsWidth", &DemoCarEntries::FrontRimsWidthAddress},
    {"FrontRimsHeight", &DemoCarEntries::FrontRimsHeightAddress},
    {"RearRimsWidth", &DemoCarEntries::FrontRimsWidthAddress},
    {"RearRimsHeight", &DemoCarEntries::FrontRimsHeightAddress},
    {"FrontLeftWPos", &DemoCarEntries::FrontLeftWPosAddress},
    {"FrontRightWPos", &DemoCarEntries::FrontRightWPosAddress},
    {"FrontTrack", &DemoCarEntries::FrontTrackAddress},
    {"RearTrack", &DemoCarEntries::RearTrackAddress},
    {"FrontCamber", &DemoCarEntries::FrontCamberAddress},
}};

// Only XFG's fields with addresses of their own: the rear copies are display only.
const std::array<WheelColumn, 9> kXfgWrite = {{
    {"FrontTyresWidth", &DemoCarEntries::FrontTyresWidthAddress},
    {"FrontTyresHeight", &DemoCarEntries::FrontTyresHeightAddress},
    {"FrontRimsWidth", &DemoCarEntries::FrontRimsWidthAddress},
    {"FrontRimsHeight", &DemoCarEntries::FrontRimsHeightAddress},
    {"FrontLeftWPos", &DemoCarEntries::FrontLeftWPosAddress},
    {"FrontRightWPos", &DemoCarEntries::FrontRightWPosAddress},
    {"FrontTrack", &DemoCarEntries::FrontTrackAddress},
    {"RearTrack", &DemoCarEntries::RearTrackAddress},
    {"FrontCamber", &DemoCarEntries::FrontCamberAddress},
}};

}  // namespace

DemoWheelEditor::DemoWheelEditor(GameSession& session, DemoWheelFields& fields, Prompter& prompter)
    : session_(session), fields_(fields), prompter_(prompter) {
    const auto bind = [&](std::size_t car, const auto& columns, std::vector<WheelValue>& into) {
        for (const WheelColumn& column : columns) {
            // Example: suffix "FrontTrack" and car code C give "veDemo" + C + "FrontTrack".
            const std::string name = "veDemo" + std::string(kDemoCarCodes[car]) + std::string(column.suffix);
            auto* field = fields_.findAs<FloatField>(name);
            // A name with no FloatField found throws from the constructor, so a table naming a
            // field the page lacks fails at construction rather than during a read.
            if (field == nullptr) throw std::logic_error("no demo wheel field " + name);
            into.push_back({field, column.address});
        }
    };
    // Car 0 reads 13 values, four of them rear fields taken from front addresses, but writes only
    // 9, so those rear fields never reach the game.
    bind(0, kXfgRead, reads_[0]);
    bind(0, kXfgWrite, writes_[0]);
    // From car 1 on, both lists come from the same sixteen-column table, so what is read is what
    // is written.
    for (std::size_t car = 1; car < kDemoCarCount; ++car) {
        bind(car, kFullCar, reads_[car]);
        bind(car, kFullCar, writes_[car]);
    }
}

void DemoWheelEditor::readDemoWheels() {
    const SnapshotScope snapshot(session_.memory());
    for (std::size_t car = 0; car < kDemoCarCount; ++car) {
        const DemoCarEntries& entries = session_.map().demo(static_cast<DemoCar>(car));
        for (const WheelValue& value : reads_[car]) {
            // Every value uses codec::single() with no scale; no per-column codec is stored.
            readField(session_.memory(), absoluteEntry(entries.*value.address), *value.field, codec::single());
        }
    }
}

void DemoWheelEditor::writeDemoWheels() {
    const WriteBatch batch(session_.memory());
    for (std::size_t car = 0; car < kDemoCarCount; ++car) {
        const DemoCarEntries& entries = session_.map().demo(static_cast<DemoCar>(car));
        // Iterates writes_, not reads_, so car 0's rear copies shown on the page are left out.
        for (const WheelValue& value : writes_[car]) {
            writeField(session_.memory(), absoluteEntry(entries.*value.address), *value.field, codec::single());
        }
    }
}

void DemoWheelEditor::loadDemoWheelDefaults() { applyDemoWheelDefaults(fields_); }

void DemoWheelEditor::sbDemoWheelsReadClick() {
    // Silent when not attached, and the page keeps its values.
    if (session_.running()) readDemoWheels();
}

void DemoWheelEditor::sbDemoWheelsWriteClick() {
    // Not attached gives an error message and no write.
    if (!session_.running()) {
        prompter_.showMessage(MessageKind::Error, std::string(editor_text::kNotRunning));
        return;
    }
    writeDemoWheels();
}

}  // namespace gw
