/*
 * Builds the graph page. It adopts all of its member fields, fills the start/stop and live-data
 * groups by name, and sets captions, units, hints and the hidden state of the peak fields. The
 * item tables defined here give each choice list its texts, indexed as the enums in the header.
 */
#include "fields/graph_fields.h"

namespace gw {

// The positions 0 to 5 match the GraphQuantity values.
const std::array<std::string_view, 6> kGraphQuantityItems = {"Time",        "Speed",     "RPMs",
                                                             "Speed delta", "RPM delta", "Torque"};
// The positions match the GraphPreset values.
const std::array<std::string_view, 4> kGraphPresetItems = {"Dyno", "Acceleration", "RPMs", "Speed (Race)"};
// Index 0 is game memory and index 1 is OutSim, as in GraphSource.
const std::array<std::string_view, 2> kGraphSourceItems = {"Game memory", "OutSim"};

GraphFields::GraphFields() : FieldPage("Graph") {
    // Every name given to fillGroup below must appear in this list first.
    adopt({&cGraphReading, &seGraphReadInterval, &cbGraphX, &cbGraphY, &cGraphStartSpeed, &veGraphStartSpeed,
           &cGraphStartRPM, &veGraphStartRPM, &cGraphStartGas, &cGraphStartGreen, &cGraphStartGear, &veStartGear,
           &cGraphStopRPM, &veGraphStopRPM, &cGraphStopDecel, &cGraphStopBrake, &cGraphStopFinished, &cSi, &veRPM,
           &veSpeed, &veGear, &veGraphGearRatio, &veTorque, &veMaxTq, &veMaxHP, &cbGraphSource, &rgGraphType});
    // The child order puts the value fields before the check boxes, unlike the declaration order.
    // Value files save a group kind by kind in child order, so this order is data.
    fillGroup(gbGraphStartStop, {"veGraphStartSpeed", "veGraphStartRPM", "veGraphStopRPM", "veStartGear",
                                 "cGraphStartSpeed", "cGraphStartRPM", "cGraphStartGas", "cGraphStartGreen",
                                 "cGraphStartGear", "cGraphStopRPM", "cGraphStopDecel", "cGraphStopBrake",
                                 "cGraphStopFinished"});
    // `veGear` is an IntField, so a kind-by-kind pass over this group treats it apart from the
    // float fields around it.
    fillGroup(gbLiveData, {"veRPM", "veSpeed", "veGear", "veGraphGearRatio", "veTorque"});

    cGraphReading.setCaption("Graphing enabled");
    seGraphReadInterval.setHint("Graphing interval (in ms):");
    seGraphReadInterval.setMaxLength(4);
    // These three check boxes share one caption, each placed beside its own value field.
    for (CheckField* startAt : {&cGraphStartSpeed, &cGraphStartRPM, &cGraphStartGear}) startAt->setCaption("Start at:");
    veGraphStartSpeed.setUnit("km/h");
    veGraphStartRPM.setUnit("RPMs");
    cGraphStartGas.setCaption("Start when gas pedal depressed");
    cGraphStartGreen.setCaption("Start on race start - green light");
    veStartGear.setUnit("gear");
    // Room for the sign of -1.
    veStartGear.setMaxLength(2);
    cGraphStopRPM.setCaption("Stop at:");
    veGraphStopRPM.setUnit("RPM below redline");
    cGraphStopDecel.setCaption("Stop on deceleration");
    cGraphStopBrake.setCaption("Stop on brake pedal depressed");
    cGraphStopFinished.setCaption("Stop on race finished");
    cSi.setCaption("SI units");
    cSi.setHint("View graph values in SI (Nm, kW) or imperial (lbft, BHP) units.");
    veRPM.setCaption("RPMs:");
    veSpeed.setCaption("Speed:");
    veGear.setCaption("Gear&&ratio:");
    veGraphGearRatio.setHint("Current gear ratio");
    veTorque.setCaption("Torque");
    // Both peak fields stay hidden, and as read-only fields they take values from code only.
    for (FloatField* peak : {&veMaxTq, &veMaxHP}) {
        peak->setVisible(false);
        peak->setReadOnly(true);
    }
    rgGraphType.setCaption("Graph presets");
    cbGraphSource.setCaption("Live data from:");
    // The hint is descriptive text only. Nothing in this constructor chooses the source.
    cbGraphSource.setHint("Where the graph takes the engine's values when the game's memory and its OutSim "
                          "stream can both give them. Without a memory map for the running release, OutSim "
                          "is used.");
}

}  // namespace gw
