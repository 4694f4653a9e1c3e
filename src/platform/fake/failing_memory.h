// A road to process memory for fault-injection tests: it passes every access on to the memory behind
// it and counts them (reads, writes and protection changes alike), and it can fail exactly the k-th
// access, or behave as a game that has ended from the k-th access on.
#pragma once

#include "platform/process_memory.h"

#include <cstdint>
#include <functional>

namespace gw {

class FailingMemory final : public ProcessMemory {
public:
    enum class Mode : std::uint8_t {
        Pass,       // never fails; counts only
        FailOnce,   // the k-th access fails, the others go through
        GoneFrom,   // the k-th access and every later one fail
    };

    explicit FailingMemory(ProcessMemory& inner) : inner_(inner) {}

    // Starts counting anew from 1 under `mode`; `onGone` runs once, at the first access that finds the
    // game gone (the test ends the process there too).
    void arm(Mode mode, std::uint64_t k, std::function<void()> onGone = {});

    bool read(GameAddress address, std::span<std::uint8_t> out) override;
    bool write(GameAddress address, std::span<const std::uint8_t> bytes) override;
    bool protect(GameAddress address, std::size_t size, PageProtection protection,
                 PageProtection& previous) override;
    // A question about the memory's layout, not an access: passed on and not counted.
    std::optional<bool> writableData(GameAddress address, std::size_t size) override {
        return inner_.writableData(address, size);
    }

    // Accesses since the last arm().
    std::uint64_t accesses() const { return accesses_; }
    // Whether the armed fault has happened.
    bool fired() const { return fired_; }
    // Writes asked for after the game was gone (none of them reached the memory).
    std::uint64_t writesAfterGone() const { return writesAfterGone_; }

private:
    // True when this access is to fail.
    bool fails(bool isWrite);

    ProcessMemory& inner_;
    Mode mode_ = Mode::Pass;
    std::uint64_t k_ = 0;
    std::uint64_t accesses_ = 0;
    bool fired_ = false;
    std::uint64_t writesAfterGone_ = 0;
    std::function<void()> onGone_;
};

}  // namespace gw
