// The whole memory of the game that gearwick-sim lays out, read from outside as another program would:
// every mapping of the simulator from the game's static base up to 2 GiB (the static range and the heap;
// above lie the sanitizers' shadow and the simulator's own program and libraries). Compared before and
// after a command, it shows every byte the command changed. Header-only so every test folder can use it.
#pragma once

#include "sim/game_layout.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gw::testing {

class SimImage {
public:
    struct Region {
        std::uint64_t begin = 0;
        std::string bytes;  // empty when the mapping could not be read
        bool operator==(const Region&) const = default;
    };

    // Reads the memory of process `pid` now.
    static SimImage of(pid_t pid) {
        constexpr std::uint64_t kGameTop = 0x7FFF0000;
        SimImage image;
        const std::string proc = "/proc/" + std::to_string(pid);
        std::ifstream maps(proc + "/maps");
        const int fd = ::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
        std::string line;
        while (std::getline(maps, line)) {
            std::uint64_t begin = 0;
            std::uint64_t end = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx", &begin, &end) != 2) continue;
            if (begin < sim::kStaticBase || begin >= kGameTop) continue;
            Region region{begin, std::string(end - begin, '\0')};
            if (fd < 0 || ::pread(fd, region.bytes.data(), region.bytes.size(), static_cast<off_t>(begin)) !=
                              static_cast<ssize_t>(region.bytes.size())) {
                region.bytes.clear();
            }
            image.regions_.push_back(std::move(region));
        }
        if (fd >= 0) ::close(fd);
        return image;
    }

    std::size_t size() const {
        std::size_t total = 0;
        for (const Region& region : regions_) total += region.bytes.size();
        return total;
    }

    // The byte at `address`, or -1 when it lies in no readable mapping.
    int byteAt(std::uint64_t address) const {
        for (const Region& region : regions_) {
            if (address >= region.begin && address < region.begin + region.bytes.size())
                return static_cast<std::uint8_t>(region.bytes[address - region.begin]);
        }
        return -1;
    }

    // The addresses whose bytes differ in `after`.
    std::vector<std::uint64_t> changedAddresses(const SimImage& after) const {
        std::vector<std::uint64_t> out;
        for (std::size_t r = 0; r < regions_.size() && r < after.regions_.size(); ++r) {
            const Region& a = regions_[r];
            const Region& b = after.regions_[r];
            for (std::size_t i = 0; i < a.bytes.size() && i < b.bytes.size(); ++i)
                if (a.bytes[i] != b.bytes[i]) out.push_back(a.begin + i);
        }
        return out;
    }

    // Empty when both are the same; otherwise how many bytes differ and where the first few lie.
    std::string differences(const SimImage& after) const {
        if (regions_.size() != after.regions_.size()) return "the mappings changed";
        std::ostringstream out;
        std::size_t changed = 0;
        for (std::size_t r = 0; r < regions_.size(); ++r) {
            const Region& a = regions_[r];
            const Region& b = after.regions_[r];
            if (a.begin != b.begin || a.bytes.size() != b.bytes.size()) return "the mappings changed";
            for (std::size_t i = 0; i < a.bytes.size(); ++i) {
                if (a.bytes[i] == b.bytes[i]) continue;
                if (++changed <= 8) {
                    out << std::hex << " 0x" << a.begin + i << ": " << int(static_cast<std::uint8_t>(a.bytes[i]))
                        << " -> " << int(static_cast<std::uint8_t>(b.bytes[i])) << std::dec;
                }
            }
        }
        if (changed == 0) return {};
        return std::to_string(changed) + " bytes changed:" + out.str();
    }

private:
    std::vector<Region> regions_;
};

}  // namespace gw::testing
