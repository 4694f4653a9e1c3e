// Lays out the memory a tweak test needs over a FakeSession: the car list with the player's car, the
// garage car, the wheel block, and pages for the absolute sites of the release. Page-sized regions so
// that sites close to each other share a page instead of overlapping.
#pragma once

#include "game/image_fingerprint.h"
#include "support/fake_session.h"

#include <cstdint>

namespace gw::testing {

inline constexpr GameAddress kCarList = 0x10000000;
inline constexpr GameAddress kPlayerCar = 0x20000000;
inline constexpr GameAddress kGarageCar = 0x30000000;
inline constexpr GameAddress kWheelBlock = 0x40000000;
inline constexpr GameAddress kSteeringObject = 0x50000000;
inline constexpr GameAddress kFreezeZeroObject = 0x60000000;
inline constexpr std::size_t kPage = 0x1000;

inline void mapPages(MemoryImage& image, GameAddress address, std::size_t size) {
    const GameAddress first = address & ~static_cast<GameAddress>(kPage - 1);
    for (GameAddress page = first; page < address + size; page += kPage) {
        if (!image.isMapped(page, 1)) image.map(page, kPage);
    }
}

inline void mapEntry(MemoryImage& image, const MapEntry& entry, std::size_t size) {
    if (entry) mapPages(image, *entry, size);
}

// The player's car in slot `slot`; the wheel chain reaches the same car object.
inline void layOutCars(FakeSession& session, int slot = 0) {
    MemoryImage& image = session.image;
    const MemoryMap& map = session.map();
    session.setPlayerSlot(slot);
    mapPages(image, kCarList, kPage);
    mapPages(image, kPlayerCar, 0x2000);
    mapPages(image, kGarageCar, 0x2000);
    mapPages(image, kWheelBlock, 0x2000);
    mapEntry(image, map.CarListPointer, 4);
    image.pokeU32(*map.CarListPointer, kCarList);
    image.pokeU32(kCarList + static_cast<GameAddress>(session.place().playerSlotOffset), kPlayerCar);
    mapEntry(image, map.WheelCarListPointer, 4);
    image.pokeU32(*map.WheelCarListPointer, kCarList);
    image.pokeU32(kCarList + *map.WheelCarSlotOffset, kPlayerCar);
    image.pokeU32(kPlayerCar + *map.WheelBlockPointerOffset, kWheelBlock);
    mapEntry(image, map.GarageCarPointer, 4);
    image.pokeU32(*map.GarageCarPointer, kGarageCar);
    mapEntry(image, map.SteeringLockPointer, 4);
    mapPages(image, kSteeringObject, kPage);
    image.pokeU32(*map.SteeringLockPointer, kSteeringObject);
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
    const MapEntry* offsets[] = {&map.WheelOffset1, &map.WheelOffset2, &map.WheelOffset3, &map.WheelOffset4};
    return kWheelBlock + **offsets[wheel - 1];
}

}  // namespace gw::testing
