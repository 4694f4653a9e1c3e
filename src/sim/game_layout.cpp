#include "sim/game_layout.h"

#include "game/ansi_text.h"
#include "game/release.h"
#include "sim/car_layout.h"
#include "sim/code_sites.h"
#include "sim/static_tables.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace gw::sim {
namespace {

constexpr GameAddress kPageSize = 0x1000;
// The game's code: read-only, as in the real process, so patches have to get through page protection.
constexpr AddressRange kCodeRange = {kStaticBase, 0x530000};
constexpr std::size_t kChatSlotSize = 63;
constexpr std::size_t kVersionTextMax = 32;

AddressRange pageOf(GameAddress address) {
    // Rounds down to the 4 KiB page; for example, 0x12345 gives the range 0x12000 to 0x13000.
    const GameAddress begin = address / kPageSize * kPageSize;
    return {begin, begin + kPageSize};
}

struct TextField {
    // These member pointers let one table give both the field's address in the map and its text in
    // the setup.
    MapEntry MemoryMap::*entry;
    std::size_t size;
    std::string GameSetup::*text;
};
constexpr std::array<TextField, 5> kTextFields = {{
    {&MemoryMap::NameAddress, 24, &GameSetup::name},
    {&MemoryMap::CarPlateAddress, 8, &GameSetup::plate},
    {&MemoryMap::CarAddress, 16, &GameSetup::car},
    {&MemoryMap::CarCodeAddress, 3, &GameSetup::code},
    {&MemoryMap::TrackAddress, 16, &GameSetup::track},
}};

// A text field may reach into the next one (the 0.6U name runs into the plate); it then stops there, as
// the game's own shorter text does.
std::size_t textCapacity(const MemoryMap& map, const TextField& field) {
    const GameAddress begin = *(map.*field.entry);
    std::size_t capacity = field.size;
    for (const auto& other : kTextFields) {
        const GameAddress start = *(map.*other.entry);
        // The capacity shrinks to the gap before any other field that starts inside this one. For
        // example, a 24-byte name at A with the plate at A+16 gets 16 bytes.
        if (start > begin && start < begin + field.size) capacity = std::min<std::size_t>(capacity, start - begin);
    }
    return capacity;
}

void layOutTexts(GameLayout& layout, const GameSetup& setup) {
    for (const auto& field : kTextFields)
        layout.plan.putText(*(layout.map.*field.entry), utf8ToAnsi(setup.*field.text), textCapacity(layout.map, field));
    const Release& release = setup.release;
    // A version text from the setup replaces the release's own probe text. Either text is cut to
    // 32 bytes.
    const std::string version = setup.versionText ? utf8ToAnsi(*setup.versionText) : release.probeText;
    layout.plan.putText(release.probeAddress, version.substr(0, kVersionTextMax), kVersionTextMax);
    layout.versionProbe = release.probeAddress;
    // The chat shortcut slot starts as 63 zero bytes.
    layout.plan.put(*layout.map.ChatShortcutSlot, std::vector<std::uint8_t>(kChatSlotSize, 0));
}

void layOutCars(GameLayout& layout, const GameSetup& setup) {
    ImagePlan& plan = layout.plan;
    const MemoryMap& map = layout.map;
    const std::string playerPlate = utf8ToAnsi(setup.plate);

    // The car list is an allocated block that the game's list pointer is aimed at; car i's address
    // goes at CarListStart + 4*i.
    const GameAddress list = plan.allocate(0x100);
    plan.putU32(*map.CarListPointer, list);
    for (int slot = 0; slot < kCarSlots; ++slot) {
        const bool player = slot == setup.slot;
        // Only the first kOtherCars slots and the player's slot get a car; no entry is written for
        // the other slots.
        if (!player && slot >= kOtherCars) continue;
        const GameAddress car = layOutCar(plan, map, {player ? playerPlate : otherCarPlate(slot, playerPlate), slot});
        plan.putU32(list + *map.CarListStart + static_cast<GameAddress>(4 * slot), car);
        if (player) layout.playerCar = car;
    }
    // Where the wheel chain has a list of its own (0.6U), its fixed slot holds the player's car.
    if (*map.WheelCarListPointer != *map.CarListPointer) {
        const GameAddress wheelList = plan.allocate(0x100);
        plan.putU32(*map.WheelCarListPointer, wheelList);
        plan.putU32(wheelList + *map.WheelCarSlotOffset, layout.playerCar);
    }
    // The garage car is a separate object for the same plate and slot, reached through its own
    // pointer.
    plan.putU32(*map.GarageCarPointer, layOutGarageCar(plan, map, {playerPlate, setup.slot}));
}

void layOutGlobals(GameLayout& layout, PlayerState state) {
    ImagePlan& plan = layout.plan;
    const MemoryMap& map = layout.map;
    // Gravity and steering lock sit behind pointers, so each gets its own allocated block, and the
    // static pointer is aimed at it.
    const GameAddress gravity = plan.allocate(0x100);
    plan.putU32(*map.GravityPointer, gravity);
    plan.putFloat(gravity + *map.GravityOffset, kGravity);
    const GameAddress steering = plan.allocate(0x200);
    plan.putU32(*map.SteeringLockPointer, steering);
    plan.putByte(steering + *map.SteeringLockOffset, kSteeringLock);

    plan.putFloat(*map.SkidmarkFactorSite, kSkidmarkFactor);
    // The skid-mark factor's page is read-only like the code, so writing the factor needs a
    // protection change. checkLayout keeps every other value off this page.
    plan.keepReadOnly(pageOf(*map.SkidmarkFactorSite));
    plan.keepReadOnly(kCodeRange);

    plan.putByte(*map.InGarageFlagAddress, inGarageFlag(state));
    plan.putByte(*map.OnTrackFlagAddress, onTrackFlag(state));
}

}  // namespace

std::string otherCarPlate(int slot, const std::string& playerPlate) {
    // Slot 3 gives "AI-03", or "AJ-03" when the player's plate is already "AI-03", so another car
    // never shares the player's plate.
    for (const char* prefix : {"AI", "AJ"}) {
        char plate[16];
        std::snprintf(plate, sizeof plate, "%s-%02d", prefix, slot);
        if (playerPlate != plate) return plate;
    }
    return {};
}

std::vector<std::string> missingLayoutEntries(const Release& release) {
    static constexpr std::string_view kNeeded[] = {
        "GarageCarPointer", "CarListPointer", "WheelCarListPointer", "WheelCarSlotOffset", "WheelBlockPointerOffset",
        "WheelOffset1", "WheelOffset2", "WheelOffset3", "WheelOffset4", "TyreColourBaseOffset", "GravityPointer",
        "GravityOffset", "SteeringLockPointer", "SteeringLockOffset", "SkidmarkFactorSite", "InGarageFlagAddress",
        "OnTrackFlagAddress", "NameAddress", "CarPlateAddress", "CarAddress", "CarCodeAddress", "TrackAddress",
        "ChatShortcutSlot", "CarPositionOffset", "CarPlateOffset", "SpeedOffset", "EngineSpeedOffset", "TorqueOffset",
        "GearRatioOffset", "ThrottleOffset", "BrakeOffset", "RaceStartOffset", "RaceFinishedOffset",
        "CarTypeTableAddress", "CarTypeStride", "CtWeightOffset", "CtCCMinOffset", "CtCCMaxOffset", "CtTorqueOffset",
        "CtResistanceOffset", "CtInertiaOffset", "CtPowerOffset", "CtIdleOffset", "SlickModSite",
        "LayoutObjectLimitSite1", "LayoutObjectLimitSite2", "IgnitionSite", "FreezeCarSite1", "FreezeCarSite2",
        "FreezeCarSite3", "FreezeCarZeroBase", "PowerPatchSite", "PowerValue1Address", "PowerValue2Address",
        "PowerValue3Address"};
    // Only family 0.6 has these car-type fields.
    static constexpr std::string_view kNeeded06[] = {"CtDrivetrainOffset", "CtGearsMinOffset", "CtGearsMaxOffset",
                                                     "CtCylMinOffset", "CtCylMaxOffset", "CtTurboOffset"};
    std::vector<std::string> missing;
    // Without a table nothing can be checked, so the single entry "every entry" stands for them
    // all.
    if (!release.table) return {"every entry"};
    // A name is reported only when the map file's entry list has it with a member pointer and the
    // release's table leaves that entry empty. Names that the list lacks are not reported.
    const auto check = [&](std::string_view name) {
        for (const auto& entry : mapFileEntries())
            if (entry.name == name && entry.entry != nullptr && !(*release.table.*entry.entry))
                missing.emplace_back(name);
    };
    for (const auto name : kNeeded) check(name);
    // The car-type fields of family 0.6 are checked only for releases of that family.
    if (release.family06)
        for (const auto name : kNeeded06) check(name);
    return missing;
}

GameLayout layOutGame(const GameSetup& setup) {
    GameLayout layout;
    // The map is set first, because every later step reads its addresses from it.
    layout.map = memoryMapFor(setup.release);
    layOutTexts(layout, setup);
    layOutCars(layout, setup);
    layOutGlobals(layout, setup.state);
    layOutCarTypeTable(layout.plan, layout.map, setup.release.family06);
    layOutDemoCars(layout.plan, layout.map);
    layOutCodeSites(layout.plan, layout.map);
    layout.plan.put(kGameImageBase, minimalImageHeader(kStandInBuild));
    return layout;
}

std::optional<std::string> checkLayout(const GameLayout& layout) {
    // Overlapping writes are reported before any other problem.
    if (auto conflict = layout.plan.findConflict()) return conflict;
    const MemoryMap& map = layout.map;
    const AddressRange skidPage = pageOf(*map.SkidmarkFactorSite);
    for (const auto& w : layout.plan.writes()) {
        // The factor itself is the one value meant to sit on that page.
        if (w.address == *map.SkidmarkFactorSite) continue;
        // Both ends of a write are checked, so a write that starts below the page but ends on it
        // is also caught.
        const GameAddress last = w.address + static_cast<GameAddress>(w.bytes.size()) - 1;
        if (skidPage.contains(w.address) || skidPage.contains(last))
            return "the value at " + hexAddress(w.address) + " shares the read-only skid-mark page";
    }
    // These places change while the game runs, so none of them may fall in a read-only range.
    for (const MapEntry& flag : {map.InGarageFlagAddress, map.OnTrackFlagAddress, map.ChatShortcutSlot})
        for (const auto& range : layout.plan.readOnlyRanges())
            if (range.contains(*flag)) return "the place at " + hexAddress(*flag) + ", which changes while the game runs, lies in a read-only range";
    // The static range must end before the heap begins, or the two would overlap.
    if (layout.plan.staticEnd() >= kHeapBase) return "the static data reaches the heap";
    return std::nullopt;
}

}  // namespace gw::sim
