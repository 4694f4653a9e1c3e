// The bytes the stand-in game lays out, gathered before anything is mapped: which values go where, the
// heap objects that hold them, and the pages the game keeps read-only. Gathering first lets the program
// size its mappings and catch two values claiming the same bytes.
#pragma once

#include "platform/process_memory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gw::sim {

struct PlannedWrite {
    GameAddress address = 0;
    std::vector<std::uint8_t> bytes;
};

struct AddressRange {
    GameAddress begin = 0;
    GameAddress end = 0;  // one past the last byte

    bool contains(GameAddress address) const { return address >= begin && address < end; }
};

class ImagePlan {
public:
    ImagePlan(GameAddress staticBase, GameAddress heapBase) : staticBase_(staticBase), heapBase_(heapBase) {}

    // A zero-filled heap object of `size` bytes; objects never share a 16-byte line.
    GameAddress allocate(std::size_t size);

    void put(GameAddress address, std::span<const std::uint8_t> bytes);
    void putByte(GameAddress address, std::uint8_t value);
    void putU16(GameAddress address, std::uint16_t value);
    void putU32(GameAddress address, std::uint32_t value);
    void putFloat(GameAddress address, float value);
    // The text's bytes cut to `fieldSize`, with a terminating zero when there is room for one.
    void putText(GameAddress address, std::string_view ansiText, std::size_t fieldSize);

    void keepReadOnly(AddressRange range) { readOnly_.push_back(range); }

    const std::vector<PlannedWrite>& writes() const { return writes_; }
    const std::vector<AddressRange>& readOnlyRanges() const { return readOnly_; }
    // Where putFloat placed a float, in order.
    const std::vector<GameAddress>& floatPlaces() const { return floats_; }
    GameAddress staticBase() const { return staticBase_; }
    GameAddress heapBase() const { return heapBase_; }
    std::size_t heapSize() const { return heapUsed_; }
    // One past the highest static byte written.
    GameAddress staticEnd() const;

    // The first place where two writes put different bytes into the same address, described for a
    // developer; empty when the plan is consistent.
    std::optional<std::string> findConflict() const;

private:
    GameAddress staticBase_;
    GameAddress heapBase_;
    std::size_t heapUsed_ = 0;
    std::vector<PlannedWrite> writes_;
    std::vector<AddressRange> readOnly_;
    std::vector<GameAddress> floats_;
};

std::string hexAddress(GameAddress address);

}  // namespace gw::sim
