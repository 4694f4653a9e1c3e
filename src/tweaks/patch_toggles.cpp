#include "tweaks/patch_toggles.h"

#include "game/release.h"
#include "tweaks/active_car.h"

#include <array>
#include <vector>

namespace gw {
namespace {

std::array<std::uint8_t, 2> lowBytes16(int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits & 0xFFU), static_cast<std::uint8_t>((bits >> 8U) & 0xFFU)};
}

std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFU); }

}  // namespace

PatchToggles::PatchToggles(GameSession& session, TweakFields& fields, const SyncingFromGame& syncing)
    : session_(session), fields_(fields), syncing_(syncing) {
    fields_.cSlickmod.setClickAction([this](CheckField& box) {
        if (session_.running()) setSlickMod(box.checked());
    });
    fields_.cEnableABS.setClickAction([this](CheckField& box) { setAbs(box.checked()); });
    fields_.cEnableTC.setClickAction([this](CheckField& box) { setTractionControl(box.checked()); });
    fields_.cLayoutEditorMaxObjects.setClickAction([this](CheckField& box) {
        if (syncing_.active) return;
        setLayoutObjectLimit(box.checked() ? kLayoutObjectLimitRaised : kLayoutObjectLimitNormal);
    });
    fields_.cIgnition.setClickAction([this](CheckField& box) { setIgnitionNeverOff(box.checked()); });
    fields_.cOverwritePit.setClickAction([this](CheckField& box) { setPitSpeedOverride(box.checked()); });
    pitLimitObserver_ = fields_.vePitLimit.observe([this](Field&, FieldChange change) {
        if (change == FieldChange::Value && fields_.cOverwritePit.checked()) setPitSpeed(fields_.vePitLimit.value());
    });
    fields_.cDrivetrain.setClickAction([this](CheckField& box) {
        if (!session_.running()) {
            box.setChecked(false);
            return;
        }
        setDrivetrainOverride(box.checked());
        fields_.cbDrivetrain.setEnabled(box.checked());
    });
    fields_.cbDrivetrain.setSelectAction([this](ChoiceField& list) { setDrivetrain(list.index()); });
}

PatchToggles::~PatchToggles() {
    for (CheckField* box : {&fields_.cSlickmod, &fields_.cEnableABS, &fields_.cEnableTC,
                            &fields_.cLayoutEditorMaxObjects, &fields_.cIgnition, &fields_.cOverwritePit,
                            &fields_.cDrivetrain}) {
        box->setClickAction(nullptr);
    }
    fields_.cbDrivetrain.setSelectAction(nullptr);
    fields_.vePitLimit.unobserve(pitLimitObserver_);
}

void PatchToggles::setSlickMod(bool on) {
    const MemoryMap& map = session_.map();
    session_.memory().writeBytes(absoluteEntry(map.SlickModSite), on ? map.SlickModOnBytes : map.SlickModOffBytes);
}

void PatchToggles::setAbs(bool on) {
    session_.memory().writeByte(activeCarField(session_, session_.map().AbsFlagOffset), on ? kAbsOn : 0x00);
}

void PatchToggles::setTractionControl(bool on) {
    session_.memory().writeByte(activeCarField(session_, session_.map().TcFlagOffset),
                                on ? kTractionControlOn : 0x00);
}

void PatchToggles::setLayoutObjectLimit(int limit) {
    const MemoryMap& map = session_.map();
    const auto bytes = lowBytes16(limit);
    session_.memory().writeBytes(absoluteEntry(map.LayoutObjectLimitSite1), bytes);
    session_.memory().writeBytes(absoluteEntry(map.LayoutObjectLimitSite2), bytes);
}

void PatchToggles::setIgnitionNeverOff(bool on) {
    session_.memory().writeByte(absoluteEntry(session_.map().IgnitionSite), on ? kIgnitionNeverOff : 0x00);
}

void PatchToggles::setPitSpeed(int kmh) {
    const MemoryMap& map = session_.map();
    const std::uint8_t speed = lowByte(kmh);
    session_.memory().writeByte(absoluteEntry(map.PitSpeedSite), speed);
    session_.memory().writeByte(playerCarField(map, session_.place(), map.PitLimiterSpeedOffset), speed);
}

void PatchToggles::setPitSpeedOverride(bool on) {
    const GameLocation jump = absoluteEntry(session_.map().PitSpeedJumpSite);
    if (!on) {
        session_.memory().writeByte(jump, kPitSpeedJumpNormal);
        return;
    }
    session_.memory().writeByte(jump, kPitSpeedJumpOverride);
    setPitSpeed(fields_.vePitLimit.value());
}

void PatchToggles::applyAutoPitLimiter() {
    const MemoryMap& map = session_.map();
    const std::uint8_t inPitLane = session_.memory().readByte(playerCarField(map, session_.place(), map.PitLaneFlagOffset));
    if (inPitLane != 0) {
        setPitSpeed(fields_.cOverwritePit.checked() ? fields_.vePitLimit.value() : kDefaultPitLimit);
    } else {
        session_.memory().writeByte(playerCarField(map, session_.place(), map.PitLimiterSpeedOffset), 0x00);
    }
}

void PatchToggles::setDrivetrainOverride(bool on) {
    const MemoryMap& map = session_.map();
    const GameLocation site = absoluteEntry(map.DrivetrainPatchSite);
    if (on) {
        const std::vector<std::uint8_t> nops(kDrivetrainPatchLength, kDrivetrainOverrideByte);
        session_.memory().writeBytes(site, nops);
    } else {
        session_.memory().writeBytes(site, map.DrivetrainRestoreBytes);
    }
}

void PatchToggles::setDrivetrain(int index) {
    if (index < 0 || index > 3) return;
    session_.memory().writeByte(activeCarField(session_, session_.map().DrivetrainOffset), lowByte(index));
}

PatchStates PatchToggles::readPatchStates() const {
    const MemoryMap& map = session_.map();
    const GameMemory& memory = session_.memory();
    PatchStates states;
    if (!map.SlickModOnBytes.empty()) {
        states.slickMod = memory.readBytes(absoluteEntry(map.SlickModSite), map.SlickModOnBytes.size()) ==
                          map.SlickModOnBytes;
    }
    states.ignitionNeverOff = memory.readByte(absoluteEntry(map.IgnitionSite)) == kIgnitionNeverOff;
    const std::vector<std::uint8_t> limit = memory.readBytes(absoluteEntry(map.LayoutObjectLimitSite1), 2);
    states.layoutObjectsRaised =
        limit.size() == 2 && (limit[0] | (limit[1] << 8U)) == kLayoutObjectLimitRaised;
    return states;
}

void PatchToggles::mirrorPatchStates() {
    const PatchStates states = readPatchStates();
    fields_.cSlickmod.setChecked(states.slickMod);
    fields_.cIgnition.setChecked(states.ignitionNeverOff);
    fields_.cLayoutEditorMaxObjects.setChecked(states.layoutObjectsRaised);
}

void PatchToggles::applyAssists() {
    setTractionControl(fields_.cEnableTC.checked());
    setAbs(fields_.cEnableABS.checked());
}

void PatchToggles::showReleaseControls(TweakFields& fields, std::optional<Release> release) {
    const bool family07 = release && !release->family06;
    fields.cDrivetrain.setVisible(family07);
    fields.cbDrivetrain.setVisible(family07);
}

}  // namespace gw
