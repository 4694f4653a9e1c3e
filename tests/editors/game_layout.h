// A memory image laid out like the game for the editor tests: the anchors of the selected release
// pointing at a car list, the player's car, the garage car, a separate wheel car with its wheel block,
// the gravity object, the skid-mark site in a read-only page, the car-type table, the demo-car records
// and the power-patch site with its three places.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/locations.h"
#include "support/fake_session.h"

namespace gw::testing {

struct GameLayout {
    static constexpr GameAddress kCarList = 0x20000000;
    static constexpr GameAddress kPlayerCar = 0x20100000;
    static constexpr GameAddress kGarageCar = 0x20200000;
    static constexpr GameAddress kWheelCarList = 0x20300000;
    static constexpr GameAddress kWheelCar = 0x20400000;
    static constexpr GameAddress kWheelBlock = 0x20500000;
    static constexpr GameAddress kGravityObject = 0x20600000;
    static constexpr std::size_t kObjectSize = 0x2000;

    // Lays out everything for the session's release. With `separateWheelCar` the wheel chain leads to
    // a car other than the player's.
    explicit GameLayout(FakeSession& session, bool separateWheelCar = true) : session_(session) {
        MemoryImage& image = session.image;
        const MemoryMap& map = session.map();
        const auto anchor = [&](const MapEntry& entry, GameAddress target) {
            if (!image.isMapped(*entry, 4)) image.map(*entry, 4);
            image.pokeU32(*entry, target);
        };
        for (GameAddress object : {kCarList, kPlayerCar, kGarageCar, kWheelCar, kWheelBlock, kGravityObject}) {
            image.map(object, kObjectSize);
        }
        anchor(map.CarListPointer, kCarList);
        anchor(map.GarageCarPointer, kGarageCar);
        anchor(map.GravityPointer, kGravityObject);
        // The player sits in slot 0, or slot 1 where slot 0 is the wheel chain's fixed slot.
        const bool sharedList = *map.WheelCarListPointer == *map.CarListPointer;
        if (separateWheelCar && sharedList && *map.CarListStart == *map.WheelCarSlotOffset) session.setPlayerSlot(1);
        image.pokeU32(kCarList + static_cast<GameAddress>(session.place().playerSlotOffset), kPlayerCar);

        // The wheel chain: its own list in 0.6U, else the player's list at the fixed wheel slot.
        GameAddress wheelList = kCarList;
        if (!sharedList) {
            image.map(kWheelCarList, kObjectSize);
            anchor(map.WheelCarListPointer, kWheelCarList);
            wheelList = kWheelCarList;
        }
        const GameAddress wheelCar = separateWheelCar ? kWheelCar : kPlayerCar;
        image.pokeU32(wheelList + *map.WheelCarSlotOffset, wheelCar);
        image.pokeU32(wheelCar + *map.WheelBlockPointerOffset, kWheelBlock);

        image.map(pageOf(*map.SkidmarkFactorSite), 0x1000, PageProtection::ReadOnly);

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

    static GameAddress pageOf(GameAddress address) { return address & ~GameAddress{0xFFF}; }

    GameAddress playerField(const MapEntry& entry) const { return kPlayerCar + *entry; }
    GameAddress garageField(const MapEntry& entry) const { return kGarageCar + *entry; }
    GameAddress wheelField(int wheel, std::int32_t field) const {
        const MemoryMap& map = session_.map();
        const std::array<MapEntry, 4> offsets = {map.WheelOffset1, map.WheelOffset2, map.WheelOffset3,
                                                 map.WheelOffset4};
        return kWheelBlock + *offsets[static_cast<std::size_t>(wheel - 1)] + static_cast<GameAddress>(field);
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
    bool wrote(GameAddress address) const {
        const auto all = writtenAddresses();
        return std::find(all.begin(), all.end(), address) != all.end();
    }

    GameAddress carTypeTable = 0;

private:
    FakeSession& session_;
};

}  // namespace gw::testing
