// A memory image laid out like the game, over a FakeSession: the anchors of the selected release
// pointing at a car list with the player's car, the garage car, the wheel chain with its wheel block,
// and, as a test needs them, the code sites, the image header, the gravity object, the car-type table,
// the demo-car records and the power-patch site. One set of addresses for every test folder.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "game/image_fingerprint.h"
#include "game/locations.h"
#include "support/fake_session.h"

namespace gw::testing {

inline constexpr GameAddress kCarList = 0x10000000;
inline constexpr GameAddress kPlayerCar = 0x20000000;
inline constexpr GameAddress kGarageCar = 0x30000000;
inline constexpr GameAddress kWheelBlock = 0x40000000;
inline constexpr GameAddress kSteeringObject = 0x50000000;
inline constexpr GameAddress kFreezeZeroObject = 0x60000000;
inline constexpr GameAddress kWheelCarList = 0x70000000;
inline constexpr GameAddress kWheelCar = 0x71000000;
inline constexpr GameAddress kGravityObject = 0x72000000;
inline constexpr std::size_t kPage = 0x1000;
inline constexpr std::size_t kObjectSize = 0x2000;

inline GameAddress pageOf(GameAddress address) { return address & ~static_cast<GameAddress>(kPage - 1); }

// Maps the pages under [address, address + size): as one region when none of them is mapped yet (so a
// block read sees one piece of memory), else each missing page on its own, so sites close to each other
// share a page instead of overlapping.
inline void mapPages(MemoryImage& image, GameAddress address, std::size_t size,
                     PageProtection protection = PageProtection::ReadWrite) {
    const GameAddress first = pageOf(address);
    const GameAddress end = pageOf(static_cast<GameAddress>(address + size + kPage - 1));
    bool anyMapped = false;
    for (GameAddress page = first; page < end; page += kPage) anyMapped = anyMapped || image.isMapped(page, 1);
    if (!anyMapped) {
        image.map(first, end - first, protection);
        return;
    }
    for (GameAddress page = first; page < end; page += kPage) {
        if (!image.isMapped(page, 1)) image.map(page, kPage, protection);
    }
}

inline void mapEntry(MemoryImage& image, const MapEntry& entry, std::size_t size) {
    if (entry) mapPages(image, *entry, size);
}

// How the anchors in the game's static data are mapped: the page around each (tests that map code sites
// page by page beside them), or just their own four bytes (tests that map whole pages of static data
// with their own protection, such as a read-only site, next to them).
enum class AnchorMapping : std::uint8_t { Pages, Exact };

// Points the anchor `entry` at `target`.
inline void anchor(MemoryImage& image, const MapEntry& entry, GameAddress target,
                   AnchorMapping mapping = AnchorMapping::Pages) {
    if (mapping == AnchorMapping::Pages) mapEntry(image, entry, 4);
    else if (!image.isMapped(*entry, 4)) image.map(*entry, 4);
    image.pokeU32(*entry, target);
}

// The car chains: the player's car in the session's slot of the car list, the garage car, and the wheel
// chain (its own list in 0.6U, else the player's list at the fixed wheel slot) to `wheelCar`.
inline void layOutCarChains(FakeSession& session, GameAddress wheelCar,
                            AnchorMapping mapping = AnchorMapping::Pages) {
    MemoryImage& image = session.image;
    const MemoryMap& map = session.map();
    mapPages(image, kCarList, kPage);
    for (GameAddress object : {kPlayerCar, kGarageCar, kWheelBlock, wheelCar}) mapPages(image, object, kObjectSize);
    anchor(image, map.CarListPointer, kCarList, mapping);
    image.pokeU32(kCarList + static_cast<GameAddress>(session.place().playerSlotOffset), kPlayerCar);
    anchor(image, map.GarageCarPointer, kGarageCar, mapping);
    GameAddress wheelList = kCarList;
    if (*map.WheelCarListPointer != *map.CarListPointer) {
        mapPages(image, kWheelCarList, kPage);
        wheelList = kWheelCarList;
    }
    anchor(image, map.WheelCarListPointer, wheelList, mapping);
    image.pokeU32(wheelList + *map.WheelCarSlotOffset, wheelCar);
    image.pokeU32(wheelCar + *map.WheelBlockPointerOffset, kWheelBlock);
}

// The player's car in slot `slot`; the wheel chain reaches the same car object. The steering-lock
// object hangs off its anchor.
inline void layOutCars(FakeSession& session, int slot = 0) {
    session.setPlayerSlot(slot);
    layOutCarChains(session, kPlayerCar);
    const MemoryMap& map = session.map();
    mapPages(session.image, kSteeringObject, kPage);
    anchor(session.image, map.SteeringLockPointer, kSteeringObject);
}

// Every absolute code site and place of the release.
inline void layOutSites(FakeSession& session) {
    MemoryImage& image = session.image;
    const MemoryMap& map = session.map();
    for (const MapEntry* site : {&map.SlickModSite, &map.LayoutObjectLimitSite1, &map.LayoutObjectLimitSite2,
                                 &map.IgnitionSite, &map.PitSpeedSite, &map.PitSpeedJumpSite,
                                 &map.DrivetrainPatchSite, &map.FreezeCarSite1, &map.FreezeCarSite2,
                                 &map.FreezeCarSite3, &map.FreezeCarZeroBase, &map.ChatShortcutSlot}) {
        mapEntry(image, *site, 64);
    }
    if (map.FreezeCarZeroOffset) {
        mapPages(image, kFreezeZeroObject, kPage);
        image.pokeU32(*map.FreezeCarZeroBase, kFreezeZeroObject);
    }
}

// The image header of the game's executable, which names its build.
inline void layOutImageHeader(FakeSession& session, const ImageFingerprint& build) {
    mapPages(session.image, kGameImageBase, kPage);
    session.image.poke(kGameImageBase, minimalImageHeader(build));
}

inline GameAddress wheelAddress(const FakeSession& session, int wheel) {
    const MemoryMap& map = session.map();
    const std::array<const MapEntry*, 4> offsets = {&map.WheelOffset1, &map.WheelOffset2, &map.WheelOffset3,
                                                    &map.WheelOffset4};
    return kWheelBlock + **offsets[static_cast<std::size_t>(wheel - 1)];
}

// Everything the editor pages reach: the car chains, the gravity object, the skid-mark site in a
// read-only page, the car-type table, the demo-car records and the power-patch site with its three
// places.
struct GameLayout {
    static constexpr GameAddress kCarList = testing::kCarList;
    static constexpr GameAddress kPlayerCar = testing::kPlayerCar;
    static constexpr GameAddress kGarageCar = testing::kGarageCar;
    static constexpr GameAddress kWheelCar = testing::kWheelCar;
    static constexpr GameAddress kWheelBlock = testing::kWheelBlock;

    // With `separateWheelCar` the wheel chain leads to a car other than the player's.
    explicit GameLayout(FakeSession& session, bool separateWheelCar = true) : session_(session) {
        MemoryImage& image = session.image;
        const MemoryMap& map = session.map();
        // The player sits in slot 0, or slot 1 where slot 0 is the wheel chain's fixed slot.
        const bool sharedList = *map.WheelCarListPointer == *map.CarListPointer;
        if (separateWheelCar && sharedList && *map.CarListStart == *map.WheelCarSlotOffset) session.setPlayerSlot(1);
        layOutCarChains(session, separateWheelCar ? kWheelCar : kPlayerCar, AnchorMapping::Exact);
        mapPages(image, kGravityObject, kObjectSize);
        anchor(image, map.GravityPointer, kGravityObject, AnchorMapping::Exact);

        image.map(pageOf(*map.SkidmarkFactorSite), kPage, PageProtection::ReadOnly);

        carTypeTable = *map.CarTypeTableAddress;
        image.map(carTypeTable, 12 * *map.CarTypeStride);

        // One region from the lowest demo record to past the highest field.
        GameAddress low = UINT32_MAX;
        GameAddress high = 0;
        for (const DemoCarEntries& demo : map.Demo) {
            low = std::min(low, *demo.CarTypeAddress);
            high = std::max(high, *demo.CarTypeAddress + 0x2000);
        }
        image.map(low, high - low);

        image.map(pageOf(*map.PowerPatchSite), 0x2000, PageProtection::ExecuteRead);
        image.pokeByte(patchEnd(), map.PowerPatchOffBytes.back());
        image.map(pageOf(*map.PowerValue1Address), 0x1000);
    }

    GameAddress playerField(const MapEntry& entry) const { return kPlayerCar + *entry; }
    GameAddress garageField(const MapEntry& entry) const { return kGarageCar + *entry; }
    GameAddress wheelField(int wheel, std::int32_t field) const {
        return wheelAddress(session_, wheel) + static_cast<GameAddress>(field);
    }
    GameAddress gravity() const { return kGravityObject + *session_.map().GravityOffset; }
    GameAddress carType(int index, const MapEntry& field) const {
        return carTypeTable + static_cast<GameAddress>(index) * *session_.map().CarTypeStride + *field;
    }
    GameAddress patchEnd() const {
        const MemoryMap& map = session_.map();
        return *map.PowerPatchSite + static_cast<GameAddress>(map.PowerPatchOnBytes.size() - 1);
    }

    // The addresses of the logged writes, in order.
    std::vector<GameAddress> writtenAddresses() const {
        std::vector<GameAddress> out;
        for (const auto& write : session_.image.writes()) out.push_back(write.address);
        return out;
    }
    // Whether a logged write reached the byte at `address`.
    bool wrote(GameAddress address) const {
        return std::any_of(session_.image.writes().begin(), session_.image.writes().end(), [&](const auto& write) {
            return address - write.address < write.bytes.size();
        });
    }
    // A write sends only the bytes the game does not hold: flipping the first byte at each address (not
    // logged) gives a write of what was read there something to put back.
    void moveAway(const std::vector<GameAddress>& addresses) {
        const std::set<GameAddress> once(addresses.begin(), addresses.end());
        for (const GameAddress address : once) {
            session_.image.pokeByte(address, static_cast<std::uint8_t>(~session_.image.peekByte(address)));
        }
    }
    // The addresses a logged write reached, in the order given.
    std::vector<GameAddress> reached(const std::vector<GameAddress>& addresses) const {
        std::vector<GameAddress> out;
        for (const GameAddress address : addresses) {
            if (wrote(address)) out.push_back(address);
        }
        return out;
    }

    GameAddress carTypeTable = 0;

private:
    FakeSession& session_;
};

}  // namespace gw::testing
