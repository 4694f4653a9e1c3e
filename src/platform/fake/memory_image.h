// A sparse stand-in for a game process's memory: mapped regions with page protections, unmapped gaps,
// and a log of every write, so tests can check exactly which bytes an operation touched.
#pragma once

#include "platform/process_memory.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class MemoryImage : public ProcessMemory {
public:
    struct WriteRecord {
        GameAddress address;
        std::vector<std::uint8_t> bytes;
    };

    // Maps `size` zero bytes at `address`. Regions must not overlap.
    void map(GameAddress address, std::size_t size, PageProtection protection = PageProtection::ReadWrite);
    void unmap(GameAddress address);

    // Test set-up helpers: they bypass protections and are not logged.
    void poke(GameAddress address, std::span<const std::uint8_t> bytes);
    void pokeU32(GameAddress address, std::uint32_t value);
    void pokeFloat(GameAddress address, float value);
    void pokeByte(GameAddress address, std::uint8_t value);
    void pokeText(GameAddress address, std::string_view text);  // no terminator
    std::vector<std::uint8_t> peek(GameAddress address, std::size_t size) const;
    std::uint32_t peekU32(GameAddress address) const;
    float peekFloat(GameAddress address) const;
    std::uint8_t peekByte(GameAddress address) const;
    bool isMapped(GameAddress address, std::size_t size) const;

    bool read(GameAddress address, std::span<std::uint8_t> out) override;
    bool write(GameAddress address, std::span<const std::uint8_t> bytes) override;
    bool protect(GameAddress address, std::size_t size, PageProtection protection,
                 PageProtection& previous) override;
    // Read-write regions are the game's data; the others its code and constants.
    std::optional<bool> writableData(GameAddress address, std::size_t size) override;

    const std::vector<WriteRecord>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    std::size_t readCount() const { return reads_; }
    PageProtection protectionAt(GameAddress address) const;

private:
    struct Region {
        std::vector<std::uint8_t> bytes;
        PageProtection protection;
    };
    const Region* find(GameAddress address, std::size_t size, GameAddress& start) const;
    Region* find(GameAddress address, std::size_t size, GameAddress& start);

    std::map<GameAddress, Region> regions_;
    std::vector<WriteRecord> writes_;
    std::size_t reads_ = 0;
};

}  // namespace gw
