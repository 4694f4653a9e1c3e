/*
 * Corrupts the game memory laid out in this process in timed mixes: broken pointers, car-list
 * garbage, spoilt floats, unterminated texts, a wrong version text and sudden exits. The
 * constructor gathers the pointer cells and text addresses to attack from the map and the live car
 * list. prepare maps a read-only shared area once, choose sets the active kinds, and tick drives
 * them. Each shuffle first restores the previous mix, then draws a new one, and between shuffles
 * tick rewrites the held bytes. Every corrupting write goes through scribble, which keeps the old
 * bytes for restore.
 */
#include "sim/chaos.h"

#include "game/release.h"
#include "sim/address_space.h"
#include "sim/car_layout.h"

#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace gw::sim {
namespace {

constexpr GameAddress kPageSize = 0x1000;
// Each copy in the read-only area takes one car-object size.
constexpr std::size_t kCopySize = kCarObjectSize;
constexpr std::size_t kVersionTextMax = 32;
// How long one mix of the chaos lasts before the next.
constexpr int kShortestMixMs = 200;
constexpr int kLongestMixMs = 600;
// An `exit` ends the process within this time.
constexpr int kLongestExitDelayMs = 1500;

// Rounds down to the page start: 0x12345 gives 0x12000.
GameAddress pageStart(GameAddress address) { return address / kPageSize * kPageSize; }

GameAddress loadU32(GameAddress address) {
    const auto bytes = loadBytes(address, 4);
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

std::vector<std::uint8_t> bytesOf(std::uint32_t value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::vector<std::uint8_t> bytesOf(float value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

}  // namespace

// pointers_ collects the cells that breakPointers may overwrite. These are the map's global
// pointers (without duplicates), each occupied car-list entry, each car's wheel-block pointer, and
// a few release-specific cells. The constructor reads the car list in place, so the layout must
// already be realised.
Chaos::Chaos(const GameLayout& layout, std::uint64_t seed) : layout_(layout), mapped_(mappedRanges(layout.plan)),
                                                             seed_(seed), random_(seed) {
    const MemoryMap& map = layout_.map;
    for (const MapEntry& pointer : {map.CarListPointer, map.WheelCarListPointer, map.GarageCarPointer,
                                    map.GravityPointer, map.SteeringLockPointer})
        if (pointer && std::find(pointers_.begin(), pointers_.end(), *pointer) == pointers_.end())
            pointers_.push_back(*pointer);
    carList_ = loadU32(*map.CarListPointer);
    for (GameAddress slot = 0; slot < static_cast<GameAddress>(kCarSlots); ++slot) {
        const GameAddress entry = carList_ + *map.CarListStart + 4 * slot;
        const GameAddress car = loadU32(entry);
        // A zero car-list entry is an empty slot and contributes no cells.
        if (car == 0) continue;
        pointers_.push_back(entry);
        pointers_.push_back(car + *map.WheelBlockPointerOffset);
    }
    // 0.7A keeps the value that freezing zeroes in an object of its own.
    if (map.FreezeCarZeroOffset) pointers_.push_back(*map.FreezeCarZeroBase);
    // When the wheel code uses a car list of its own, its slot cell becomes a target too.
    if (*map.WheelCarListPointer != *map.CarListPointer)
        pointers_.push_back(loadU32(*map.WheelCarListPointer) + *map.WheelCarSlotOffset);
    for (const MapEntry& text : {map.NameAddress, map.CarPlateAddress, map.CarAddress, map.CarCodeAddress,
                                 map.TrackAddress})
        texts_.push_back(*text);
}

// Closes the memfd only; the mapping at kChaosReadOnlyArea stays.
Chaos::~Chaos() {
    if (readOnlyFile_ >= 0) close(readOnlyFile_);
}

std::optional<std::string> Chaos::prepare() {
    // Later calls do nothing once the file is held. The memfd stays open so that readOnlyCopy can
    // fill it with pwrite, while the read-only descriptor used for the mapping is closed straight
    // after mmap.
    if (readOnlyFile_ >= 0) return std::nullopt;
    // A shared mapping of a file opened for reading only: even the debugger's road into the process
    // (/proc/<pid>/mem), which writes through page protection, cannot write there.
    const int file = memfd_create("gearwick-sim-chaos", MFD_CLOEXEC);
    if (file < 0 || ftruncate(file, kChaosReadOnlySize) != 0) {
        const int error = errno;
        if (file >= 0) close(file);
        return std::string("cannot make the chaos's read-only area: ") + std::strerror(error);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(file);
    const int reader = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0) {
        const int error = errno;
        close(file);
        return "cannot open the chaos's read-only area: " + std::string(std::strerror(error));
    }
    void* wanted = place(kChaosReadOnlyArea);
    void* got = mmap(wanted, kChaosReadOnlySize, PROT_READ, MAP_SHARED | MAP_FIXED_NOREPLACE, reader, 0);
    // errno is saved before close can overwrite it.
    const int error = errno;
    close(reader);
    if (got == MAP_FAILED) {
        close(file);
        return "cannot map the chaos's read-only area: " + std::string(std::strerror(error));
    }
    if (got != wanted) {
        munmap(got, kChaosReadOnlySize);
        close(file);
        return "cannot map the chaos's read-only area at " + hexAddress(kChaosReadOnlyArea);
    }
    readOnlyFile_ = file;
    return std::nullopt;
}

void Chaos::choose(const ChaosChoice& choice, Clock::time_point now) {
    // The seed is logged only when chaos goes from off to on. Choosing again cancels a pending
    // exit unless the new choice includes Exit, and it reshuffles at once.
    if (choice_.off() && !choice.off())
        std::fprintf(stderr, "gearwick-sim: chaos seed %llu\n", static_cast<unsigned long long>(seed_));
    choice_ = choice;
    exitAt_.reset();
    if (choice_.has(ChaosKind::Exit)) armExit(now);
    shuffle(now);
}

void Chaos::tick(Clock::time_point now) {
    // Ends the process with _exit, which skips destructors and exit handlers and does not flush
    // stdio, so stdout is flushed first.
    if (exitAt_ && now >= *exitAt_) {
        std::fflush(stdout);
        _exit(0);
    }
    if (choice_.off()) return;
    if (now >= nextShuffle_) {
        shuffle(now);
        return;
    }
    // Between shuffles, the corrupted bytes are written again on every tick, so any write made
    // meanwhile is overridden.
    for (const Saved& held : held_) storeBytes(held.address, held.bytes);
}

void Chaos::shuffle(Clock::time_point now) {
    // Runs even when chaos is off, so turning chaos off undoes everything. Each mix lasts 200 to
    // 600 ms.
    restore();
    if (choice_.off()) return;
    nextShuffle_ = now + std::chrono::milliseconds(
                             std::uniform_int_distribution<int>(kShortestMixMs, kLongestMixMs)(random_));
    if (!choice_.all) {
        // A specific choice applies the same kinds every time, though at newly drawn places.
        apply(choice_);
        return;
    }
    // Now and then the game is sane for a while; an end comes seldom, so that most of a run is spent
    // attached.
    ChaosChoice mix;
    // With all kinds chosen, 15% of mixes are empty. Otherwise each kind except Exit joins the mix
    // with chance 0.3, and an exit is armed with chance 0.02 per mix if none is pending.
    std::bernoulli_distribution sane(0.15);
    if (!sane(random_)) {
        std::bernoulli_distribution pick(0.3);
        for (std::size_t i = 0; i < kChaosKindCount; ++i)
            if (static_cast<ChaosKind>(i) != ChaosKind::Exit && pick(random_)) mix.kinds.set(i);
    }
    if (!exitAt_ && std::bernoulli_distribution(0.02)(random_)) armExit(now);
    apply(mix);
}

void Chaos::restore() {
    // Undone newest first, so where scribbles overlap, the oldest saved bytes (the ones from
    // before any chaos) are written last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) storeBytes(it->address, it->bytes);
    saved_.clear();
    held_.clear();
    // Pages taken away by leaveTextsUnterminated come back as fresh zero-filled pages; the result
    // of mmap is not checked.
    for (const GameAddress page : unmappedPages_) {
        // Nothing of the plan lay there, so a page of zeros is what it held.
        mmap(place(page), kPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    }
    unmappedPages_.clear();
    // Read-only copies start again from slot 0 in the next mix.
    readOnlySlots_ = 0;
}

void Chaos::apply(const ChaosChoice& kinds) {
    // Each pointer kind draws its own random set of cells. A cell hit by two kinds keeps the later
    // value until restore.
    for (const ChaosKind kind : {ChaosKind::Unmapped, ChaosKind::ReadOnly, ChaosKind::Loop})
        if (kinds.has(kind)) breakPointers(kind);
    if (kinds.has(ChaosKind::Garbage)) fillCarListWithGarbage();
    if (kinds.has(ChaosKind::Version)) changeVersion();
    if (kinds.has(ChaosKind::Nan)) spoilFloats();
    // Last: it may take pages away that other kinds would write to.
    if (kinds.has(ChaosKind::Unterminated)) leaveTextsUnterminated();
}

// A write is allowed only if its first and last bytes lie outside every read-only range and every
// removed page, and both lie in one mapped range. A span that wraps past the top of the address
// space is refused.
bool Chaos::writable(GameAddress address, std::size_t size) const {
    const GameAddress last = address + static_cast<GameAddress>(size) - 1;
    if (last < address) return false;
    for (const AddressRange& range : layout_.plan.readOnlyRanges())
        if (range.contains(address) || range.contains(last)) return false;
    for (const GameAddress page : unmappedPages_)
        if (pageStart(address) == page || pageStart(last) == page) return false;
    return std::any_of(mapped_.begin(), mapped_.end(),
                       [&](const AddressRange& range) { return range.contains(address) && range.contains(last); });
}

void Chaos::scribble(GameAddress address, std::vector<std::uint8_t> bytes) {
    // Skipped without notice when the bytes cannot be written. Otherwise the old bytes go to
    // saved_ for restore, and the new ones go to held_ for tick.
    if (!writable(address, bytes.size())) return;
    saved_.push_back({address, loadBytes(address, bytes.size())});
    storeBytes(address, bytes);
    held_.push_back({address, std::move(bytes)});
}

void Chaos::breakPointers(ChaosKind kind) {
    std::bernoulli_distribution pick(0.5);
    // The cell at `forced` is always broken, so each pointer kind changes at least one cell; every
    // other cell is broken with chance 0.5.
    const std::size_t forced = std::uniform_int_distribution<std::size_t>(0, pointers_.size() - 1)(random_);
    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        if (i != forced && !pick(random_)) continue;
        const GameAddress place = pointers_[i];
        GameAddress target = place;  // a loop
        if (kind == ChaosKind::Unmapped) target = unmappedTarget();
        if (kind == ChaosKind::ReadOnly) {
            const GameAddress own = loadU32(place);
            // The cell is redirected to a read-only copy of what it pointed to, so following it
            // reads the same bytes, but writing there cannot succeed.
            target = readOnlyCopy(own, readOnlySlots_++);
        }
        scribble(place, bytesOf(target));
    }
}

GameAddress Chaos::unmappedTarget() {
    // Four kinds of dangling target: a 4-aligned word inside the hole, 8 bytes before the hole,
    // null, or a 4-aligned address from 0xFFFFF000 to 0xFFFFFFFC.
    switch (std::uniform_int_distribution<int>(0, 3)(random_)) {
        case 0: return kChaosHole + std::uniform_int_distribution<GameAddress>(0, kChaosHoleSize / 4 - 1)(random_) * 4;
        // A record that begins in readable memory and runs on into nothing.
        case 1: return kChaosHole - 8;
        case 2: return 0;
        default: return 0xFFFFF000U + std::uniform_int_distribution<GameAddress>(0, 0x3FF)(random_) * 4;
    }
}

GameAddress Chaos::readOnlyCopy(GameAddress target, std::size_t slot) {
    // Slots wrap round the area, so slot n is placed n × kCopySize bytes in, modulo the area's
    // size.
    const GameAddress copy = kChaosReadOnlyArea + static_cast<GameAddress>((slot * kCopySize) % kChaosReadOnlySize);
    // What the pointer led to, as far as it is the game's memory, so the copy reads as the real thing.
    std::size_t size = 0;
    for (const AddressRange& range : mapped_)
        if (range.contains(target)) size = std::min<std::size_t>(kCopySize, range.end - target);
    std::vector<std::uint8_t> bytes = size > 0 ? loadBytes(target, size) : std::vector<std::uint8_t>(kCopySize, 0);
    // Without prepare nothing is written, but the copy's address is still returned.
    if (readOnlyFile_ >= 0)
        (void)!pwrite(readOnlyFile_, bytes.data(), bytes.size(), static_cast<off_t>(copy - kChaosReadOnlyArea));
    return copy;
}

void Chaos::fillCarListWithGarbage() {
    const MemoryMap& map = layout_.map;
    std::uniform_int_distribution<GameAddress> any(0, std::numeric_limits<GameAddress>::max());
    for (GameAddress slot = 0; slot < static_cast<GameAddress>(kCarSlots); ++slot) {
        GameAddress value = any(random_);
        // Each entry gets one of five values: any 32-bit number, an address inside the heap, a
        // number below 0x10000, all ones, or an address up to 0xFF bytes into the car list itself.
        switch (std::uniform_int_distribution<int>(0, 4)(random_)) {
            case 0: break;
            // Inside the heap, at any byte: a record that is no car.
            case 1: value = kHeapBase + value % static_cast<GameAddress>(layout_.plan.heapSize()); break;
            case 2: value %= 0x10000; break;
            case 3: value = 0xFFFFFFFFU; break;
            default: value = carList_ + value % 0x100; break;
        }
        scribble(carList_ + *map.CarListStart + 4 * slot, bytesOf(value));
    }
}

void Chaos::leaveTextsUnterminated() {
    std::uniform_int_distribution<int> letter(0x21, 0xFE);
    std::vector<GameAddress> texts = texts_;
    texts.push_back(layout_.versionProbe);
    for (const GameAddress text : texts) {
        const GameAddress end = pageStart(text) + kPageSize;
        std::vector<std::uint8_t> bytes;
        // Fills from the text's start to its page end with nonzero bytes from 0x21 to 0xFE,
        // stopping at the first byte that cannot be written.
        for (GameAddress at = text; at < end && writable(at, 1); ++at)
            bytes.push_back(static_cast<std::uint8_t>(letter(random_)));
        if (bytes.empty()) continue;
        scribble(text, std::move(bytes));
        // The page after the text goes away when nothing of the game lies on it.
        if (text + static_cast<GameAddress>(held_.back().bytes.size()) != end) continue;
        const AddressRange next = {end, end + kPageSize};
        const auto& writes = layout_.plan.writes();
        const bool used = std::any_of(writes.begin(), writes.end(), [&](const PlannedWrite& w) {
            const GameAddress last = w.address + static_cast<GameAddress>(w.bytes.size()) - 1;
            return next.contains(w.address) || next.contains(last);
        });
        const bool ours =
            std::any_of(mapped_.begin(), mapped_.end(), [&](const AddressRange& r) { return r.contains(end); });
        if (used || !ours || std::find(unmappedPages_.begin(), unmappedPages_.end(), end) != unmappedPages_.end())
            continue;
        // The page is recorded only when munmap succeeds, so restore maps back just what was
        // taken.
        if (munmap(place(end), kPageSize) == 0) unmappedPages_.push_back(end);
    }
}

void Chaos::changeVersion() {
    std::vector<std::uint8_t> bytes;
    const auto& releases = builtInReleases().releases();
    // The draw includes releases.size() itself. With n releases, each release's probe text has
    // chance 1/(n+1), and random bytes have the remaining 1/(n+1).
    const std::size_t which = std::uniform_int_distribution<std::size_t>(0, releases.size())(random_);
    if (which < releases.size()) {
        // Another release's text, at this release's place.
        const std::string& text = releases[which].probeText;
        bytes.assign(text.begin(), text.end());
        bytes.push_back(0);
    } else {
        std::uniform_int_distribution<int> any(0, 255);
        // 32 random bytes, which may or may not contain a zero.
        for (std::size_t i = 0; i < kVersionTextMax; ++i) bytes.push_back(static_cast<std::uint8_t>(any(random_)));
    }
    scribble(layout_.versionProbe, std::move(bytes));
}

void Chaos::spoilFloats() {
    using Limits = std::numeric_limits<float>;
    // NaNs of both signs, a signalling NaN, both infinities, the smallest subnormals, the largest
    // float, and 1.0e-40, which is also subnormal.
    constexpr float kSpoilt[] = {Limits::quiet_NaN(),  -Limits::quiet_NaN(),   Limits::signaling_NaN(),
                                 Limits::infinity(),   -Limits::infinity(),    Limits::denorm_min(),
                                 -Limits::denorm_min(), 1.0e-40F,             Limits::max()};
    std::bernoulli_distribution pick(0.4);
    std::uniform_int_distribution<std::size_t> kind(0, std::size(kSpoilt) - 1);
    for (const GameAddress place : layout_.plan.floatPlaces())
        if (pick(random_)) scribble(place, bytesOf(kSpoilt[kind(random_)]));
}

void Chaos::armExit(Clock::time_point now) {
    // The exit falls between 0 and 1500 ms after `now`.
    exitAt_ = now + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, kLongestExitDelayMs)(random_));
}

}  // namespace gw::sim
