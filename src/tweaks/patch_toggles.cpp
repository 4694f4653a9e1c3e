/*
 * Switches game code patches and car flags from the check boxes: slick mod, ABS, traction control,
 * the layout object limit, ignition, pit speed and drivetrain. The constructor binds each box's
 * action. Boxes whose write can fail pass the result to settle, which flips the box back when the
 * game was not changed. mirrorPatchStates reads sites back into the boxes with mirroring_ set, and
 * settling_ stops settle's own flip from writing again. Code patches go through writeCodePatch;
 * per-car bytes go through activeCarField or playerCarField.
 */
#include "tweaks/patch_toggles.h"

#include "game/release.h"
#include "tweaks/active_car.h"

#include <array>
#include <vector>

namespace gw {
namespace {

// The low 16 bits, little-endian: 1000 (0x03E8) gives {0xE8, 0x03}; higher bits are dropped.
std::array<std::uint8_t, 2> lowBytes16(int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits & 0xFFU), static_cast<std::uint8_t>((bits >> 8U) & 0xFFU)};
}

// Low 8 bits only: 260 becomes 4.
std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFU); }

}  // namespace

PatchToggles::PatchToggles(GameSession& session, TweakFields& fields, const SyncingFromGame& syncing)
    : session_(session), fields_(fields), syncing_(syncing) {
    fields_.cSlickmod.setClickAction([this](CheckField& box) {
        // With no running game the click writes nothing and the box keeps its new state.
        if (settling_ || quietMirror() || !session_.running()) return;
        settle(box, setSlickMod(box.checked()));
    });
    // ABS and traction control report no result, so these boxes are never flipped back.
    fields_.cEnableABS.setClickAction([this](CheckField& box) { setAbs(box.checked()); });
    fields_.cEnableTC.setClickAction([this](CheckField& box) { setTractionControl(box.checked()); });
    fields_.cLayoutEditorMaxObjects.setClickAction([this](CheckField& box) {
        // Nothing is written while syncing from the game, so a box set by a mirror does not patch
        // the game back.
        if (settling_ || quietMirror() || syncing_.active) return;
        settle(box, setLayoutObjectLimit(box.checked() ? kLayoutObjectLimitRaised : kLayoutObjectLimitNormal));
    });
    fields_.cIgnition.setClickAction([this](CheckField& box) {
        if (settling_ || quietMirror()) return;
        settle(box, setIgnitionNeverOff(box.checked()));
    });
    fields_.cOverwritePit.setClickAction([this](CheckField& box) {
        if (settling_) return;
        settle(box, setPitSpeedOverride(box.checked()));
    });
    // Only while the override is checked does each change of the value write the new speed at
    // once. Otherwise the value is read when the override is switched on or in
    // applyAutoPitLimiter.
    pitLimitObserver_ = fields_.vePitLimit.observe([this](Field&, FieldChange change) {
        if (change == FieldChange::Value && fields_.cOverwritePit.checked()) setPitSpeed(fields_.vePitLimit.value());
    });
    fields_.cDrivetrain.setClickAction([this](CheckField& box) {
        if (settling_) return;
        // Without a running game the drivetrain box cannot stay checked.
        if (!session_.running()) {
            box.setChecked(false);
            return;
        }
        settle(box, setDrivetrainOverride(box.checked()));
        // The list follows the box after settle, so a refused patch also leaves it disabled.
        fields_.cbDrivetrain.setEnabled(box.checked());
    });
    // setDrivetrain ignores indexes outside 0 to 3, such as a negative one.
    fields_.cbDrivetrain.setSelectAction([this](ChoiceField& list) { setDrivetrain(list.index()); });
}

void PatchToggles::settle(CheckField& box, bool applied) {
    // While mirroring, the box already shows what the game was read to hold.
    if (applied || mirroring_) return;
    // settling_ is set around the flip so that the click action, if setChecked runs it, returns at
    // once instead of writing the undone state.
    settling_ = true;
    box.setChecked(!box.checked());
    settling_ = false;
}

PatchToggles::~PatchToggles() {
    for (CheckField* box : {&fields_.cSlickmod, &fields_.cEnableABS, &fields_.cEnableTC,
                            &fields_.cLayoutEditorMaxObjects, &fields_.cIgnition, &fields_.cOverwritePit,
                            &fields_.cDrivetrain}) {
        box->setClickAction(nullptr);
    }
    fields_.cbDrivetrain.setSelectAction(nullptr);
    // The observer is removed as well, since its lambda captures this.
    fields_.vePitLimit.unobserve(pitLimitObserver_);
}

bool PatchToggles::setSlickMod(bool on) {
    const MemoryMap& map = session_.map();
    // The same site takes either byte sequence from the map, so on and off are both full rewrites
    // of it.
    const CodeSiteBytes site{absoluteEntry(map.SlickModSite), on ? map.SlickModOnBytes : map.SlickModOffBytes};
    return session_.memory().writeCodePatch({&site, 1});
}

void PatchToggles::setAbs(bool on) {
    session_.memory().writeByte(activeCarField(session_, session_.map().AbsFlagOffset), on ? kAbsOn : 0x00);
}

void PatchToggles::setTractionControl(bool on) {
    session_.memory().writeByte(activeCarField(session_, session_.map().TcFlagOffset),
                                on ? kTractionControlOn : 0x00);
}

bool PatchToggles::setLayoutObjectLimit(int limit) {
    const MemoryMap& map = session_.map();
    const auto bytes = lowBytes16(limit);
    const std::array<CodeSiteBytes, 2> sites = {{{absoluteEntry(map.LayoutObjectLimitSite1), bytes},
                                                 {absoluteEntry(map.LayoutObjectLimitSite2), bytes}}};
    // Both sites take the same two bytes; readPatchStates and mirrorPatchStates read only the
    // first.
    return session_.memory().writeCodePatch(sites);
}

bool PatchToggles::setIgnitionNeverOff(bool on) {
    const std::uint8_t value = on ? kIgnitionNeverOff : 0x00;
    const CodeSiteBytes site{absoluteEntry(session_.map().IgnitionSite), {&value, 1}};
    return session_.memory().writeCodePatch({&site, 1});
}

void PatchToggles::setPitSpeed(int kmh) {
    const MemoryMap& map = session_.map();
    const std::uint8_t speed = lowByte(kmh);
    const CodeSiteBytes site{absoluteEntry(map.PitSpeedSite), {&speed, 1}};
    // The code site and the player's car field get the same byte. The car field is written
    // whatever writeCodePatch returns.
    session_.memory().writeCodePatch({&site, 1});
    session_.memory().writeByte(playerCarField(map, session_.place(), map.PitLimiterSpeedOffset), speed);
}

bool PatchToggles::setPitSpeedOverride(bool on) {
    const MemoryMap& map = session_.map();
    if (!on) {
        // Switching off restores only the jump; the speed byte at PitSpeedSite stays as last
        // written.
        const CodeSiteBytes jump{absoluteEntry(map.PitSpeedJumpSite), {&kPitSpeedJumpNormal, 1}};
        return session_.memory().writeCodePatch({&jump, 1});
    }
    const std::uint8_t speed = lowByte(fields_.vePitLimit.value());
    const std::array<CodeSiteBytes, 2> sites = {{{absoluteEntry(map.PitSpeedJumpSite), {&kPitSpeedJumpOverride, 1}},
                                                 {absoluteEntry(map.PitSpeedSite), {&speed, 1}}}};
    // The car field is written only once both sites are patched; false lets settle flip the box
    // back.
    if (!session_.memory().writeCodePatch(sites)) return false;
    session_.memory().writeByte(playerCarField(map, session_.place(), map.PitLimiterSpeedOffset), speed);
    return true;
}

void PatchToggles::applyAutoPitLimiter() {
    const MemoryMap& map = session_.map();
    const std::uint8_t inPitLane = session_.memory().readByte(playerCarField(map, session_.place(), map.PitLaneFlagOffset));
    // In the pit lane the limiter gets the user's speed while the override is checked, and
    // kDefaultPitLimit otherwise. Outside the pit lane the player's limiter speed is zeroed.
    if (inPitLane != 0) {
        setPitSpeed(fields_.cOverwritePit.checked() ? fields_.vePitLimit.value() : kDefaultPitLimit);
    } else {
        session_.memory().writeByte(playerCarField(map, session_.place(), map.PitLimiterSpeedOffset), 0x00);
    }
}

bool PatchToggles::setDrivetrainOverride(bool on) {
    const MemoryMap& map = session_.map();
    // On fills the site with kDrivetrainPatchLength copies of the override byte; off writes the
    // map's restore bytes back.
    const std::vector<std::uint8_t> nops(kDrivetrainPatchLength, kDrivetrainOverrideByte);
    const CodeSiteBytes site{absoluteEntry(map.DrivetrainPatchSite), on ? nops : map.DrivetrainRestoreBytes};
    return session_.memory().writeCodePatch({&site, 1});
}

void PatchToggles::setDrivetrain(int index) {
    if (index < 0 || index > 3) return;
    session_.memory().writeByte(activeCarField(session_, session_.map().DrivetrainOffset), lowByte(index));
}

PatchStates PatchToggles::readPatchStates() const {
    const MemoryMap& map = session_.map();
    const GameMemory& memory = session_.memory();
    PatchStates states;
    // A map with no slick-mod bytes has no such patch, so slickMod keeps its default.
    if (!map.SlickModOnBytes.empty()) {
        states.slickMod = memory.readBytes(absoluteEntry(map.SlickModSite), map.SlickModOnBytes.size()) ==
                          map.SlickModOnBytes;
    }
    states.ignitionNeverOff = memory.readByte(absoluteEntry(map.IgnitionSite)) == kIgnitionNeverOff;
    const std::vector<std::uint8_t> limit = memory.readBytes(absoluteEntry(map.LayoutObjectLimitSite1), 2);
    // Read little-endian, as lowBytes16 wrote them: {0xE8, 0x03} reads as 1000. A short read
    // leaves the state false.
    states.layoutObjectsRaised =
        limit.size() == 2 && (limit[0] | (limit[1] << 8U)) == kLayoutObjectLimitRaised;
    return states;
}

void PatchToggles::mirrorPatchStates() {
    const MemoryMap& map = session_.map();
    const GameMemory& memory = session_.memory();
    // A site that cannot be read says nothing about the patch: its box stays as it is, rather than
    // switching off (and so writing off) a patch the game may well hold.
    mirroring_ = true;
    if (!map.SlickModOnBytes.empty()) {
        std::vector<std::uint8_t> slick(map.SlickModOnBytes.size());
        if (memory.readInto(absoluteEntry(map.SlickModSite), slick)) fields_.cSlickmod.setChecked(slick == map.SlickModOnBytes);
    }
    std::array<std::uint8_t, 1> ignition{};
    if (memory.readInto(absoluteEntry(map.IgnitionSite), ignition)) {
        fields_.cIgnition.setChecked(ignition[0] == kIgnitionNeverOff);
    }
    std::array<std::uint8_t, 2> limit{};
    if (memory.readInto(absoluteEntry(map.LayoutObjectLimitSite1), limit)) {
        fields_.cLayoutEditorMaxObjects.setChecked((limit[0] | (limit[1] << 8U)) == kLayoutObjectLimitRaised);
    }
    mirroring_ = false;
}

void PatchToggles::applyAssists() {
    // Without boxes on a screen an unchecked box is no wish of the user's: writing it would switch off
    // what the player set in the game.
    if (keepBoxesApplied_ || fields_.cEnableTC.checked()) setTractionControl(fields_.cEnableTC.checked());
    // With keepBoxesApplied_ set both states are written every time, so an unchecked box switches
    // the assist off.
    if (keepBoxesApplied_ || fields_.cEnableABS.checked()) setAbs(fields_.cEnableABS.checked());
}

void PatchToggles::showReleaseControls(TweakFields& fields, std::optional<Release> release) {
    // The drivetrain controls are shown only for a known release outside family06; with no release
    // they are hidden.
    const bool family07 = release && !release->family06;
    fields.cDrivetrain.setVisible(family07);
    fields.cbDrivetrain.setVisible(family07);
}

}  // namespace gw
