// Lays out in a MemoryImage what the supervisor tick reads of a game of one release: the version text,
// the five status texts, the car list with the player's car in a chosen slot, and the in-garage and
// on-track bytes. Header-only so every test folder can include it.
#pragma once

#include "game/locations.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "platform/fake/memory_image.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gw::testing {

enum class PlayerState { Track, Garage, Idle };

struct FakeGameSetup {
    std::string name = "Driver";
    std::string plate = "GW-01";
    std::string car = "XR GT";
    std::string code = "XRG";
    std::string track = "BL1";
    int slot = 3;
    PlayerState state = PlayerState::Track;
    // Written at the release's probe instead of its own version text when not empty.
    std::string versionText;

    FakeGameSetup& withName(std::string v) { name = std::move(v); return *this; }
    FakeGameSetup& withPlate(std::string v) { plate = std::move(v); return *this; }
    FakeGameSetup& withCar(std::string v) { car = std::move(v); return *this; }
    FakeGameSetup& withCode(std::string v) { code = std::move(v); return *this; }
    FakeGameSetup& withTrack(std::string v) { track = std::move(v); return *this; }
    FakeGameSetup& withSlot(int v) { slot = v; return *this; }
    FakeGameSetup& withState(PlayerState v) { state = v; return *this; }
    FakeGameSetup& withVersionText(std::string v) { versionText = std::move(v); return *this; }
};

// Where the fake car list and car objects live; far from every address of the tables.
inline constexpr GameAddress kFakeCarList = 0x20000000;
inline constexpr GameAddress kFakeCars = 0x21000000;
inline constexpr GameAddress kFakeCarSize = 0x4000;

inline GameAddress fakeCarAddress(int slot) { return kFakeCars + static_cast<GameAddress>(slot) * kFakeCarSize; }

inline void setPlayerState(MemoryImage& image, const MemoryMap& map, PlayerState state) {
    image.pokeByte(*map.InGarageFlagAddress, state == PlayerState::Garage ? 1 : 0);
    image.pokeByte(*map.OnTrackFlagAddress, state == PlayerState::Track ? 1 : 0);
}

// Writes `text` into a field of `size` bytes, zero-padded (cut when longer).
inline void pokeField(MemoryImage& image, GameAddress address, const std::string& text, std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    std::copy_n(text.begin(), std::min(size, text.size()), bytes.begin());
    image.poke(address, bytes);
}

// The engine fields every car of the game holds, so the program takes the object for a car: not
// turbocharged, an inline engine, a redline of 7000 rpm and an idle speed of 1000 rpm.
inline void layOutEngine(MemoryImage& image, const MemoryMap& map, GameAddress car) {
    image.pokeByte(car + *map.TurboFlagOffset, 12);
    image.pokeByte(car + *map.EngineTypeOffset, 0);
    image.pokeFloat(car + *map.RedlineOffset, 733.0F);
    image.pokeFloat(car + *map.IdleOffset, 104.7F);
}

inline void layOutFakeGame(MemoryImage& image, const Release& release, const FakeGameSetup& setup = {}) {
    const MemoryMap map = memoryMapFor(release);
    const Release& info = release;
    // Neighbouring anchors share pages, so the spans are merged into page-aligned regions first.
    std::vector<std::pair<GameAddress, GameAddress>> spans = {
        {info.probeAddress, 4},          {*map.NameAddress, 24},         {*map.CarPlateAddress, 8},
        {*map.CarAddress, 16},           {*map.CarCodeAddress, 3},       {*map.TrackAddress, 16},
        {*map.InGarageFlagAddress, 1},   {*map.OnTrackFlagAddress, 1},   {*map.CarListPointer, 4},
    };
    for (auto& span : spans) span.second += span.first;
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<GameAddress, GameAddress>> regions;
    for (const auto& [begin, end] : spans) {
        if (!regions.empty() && begin < regions.back().second + 0x10000)
            regions.back().second = std::max(regions.back().second, end);
        else
            regions.emplace_back(begin, end);
    }
    for (const auto& [begin, end] : regions) {
        const GameAddress first = begin & ~GameAddress{0xFFF};
        const GameAddress last = (end + 0xFFF) & ~GameAddress{0xFFF};
        if (!image.isMapped(first, last - first)) image.map(first, last - first);
    }

    image.pokeText(info.probeAddress, setup.versionText.empty() ? info.probeText : setup.versionText);
    pokeField(image, *map.NameAddress, setup.name, 24);
    pokeField(image, *map.CarPlateAddress, setup.plate, 8);
    pokeField(image, *map.CarAddress, setup.car, 16);
    pokeField(image, *map.CarCodeAddress, setup.code, 3);
    pokeField(image, *map.TrackAddress, setup.track, 16);
    setPlayerState(image, map, setup.state);

    image.map(kFakeCarList, 0x1000);
    image.pokeU32(*map.CarListPointer, kFakeCarList);
    for (int slot = 0; slot < 32; ++slot) {
        image.map(fakeCarAddress(slot), kFakeCarSize);
        image.pokeU32(kFakeCarList + *map.CarListStart + 4 * static_cast<GameAddress>(slot), fakeCarAddress(slot));
        const std::string plate = slot == setup.slot ? setup.plate : "AI-" + std::to_string(slot);
        pokeField(image, fakeCarAddress(slot) + *map.CarPlateOffset, plate, 8);
        layOutEngine(image, map, fakeCarAddress(slot));
    }
}

}  // namespace gw::testing
