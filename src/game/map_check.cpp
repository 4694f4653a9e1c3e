/*
 * Checks a release's memory map against a live game by reading only, and collects one MapCheckLine
 * per check in the order run() calls them. Checker takes the release's map once. Each check reads
 * through GameMemory and adds a line saying what it read and whether that holds. Most checks skip
 * silently when their map entries are unset, and a failure ends only the check it occurs in.
 * checkMap builds a fresh Checker per call, so nothing carries over between runs.
 */
#include "game/map_check.h"

#include "game/locations.h"
#include "game/map_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace gw {
namespace {

// The game keeps engine speeds in radians per second.
constexpr double kRpmPerRadPerSecond = 9.5493;
// Wheel records end with the damage of the lower strut bar.
constexpr std::size_t kWheelRecordSpan = static_cast<std::size_t>(wheel::LowerStrutDamageOffset) + 4;

class Checker {
public:
    Checker(const GameMemory& memory, const Release& release)
        : memory_(memory), release_(release), map_(memoryMapFor(release)) {}

    // The lines are moved out at the end, so one Checker serves one run, as checkMap uses it.
    std::vector<MapCheckLine> run() {
        checkProbe();
        checkTexts();
        checkPointers();
        checkCarTypes();
        checkDemoRedlines();
        checkSites();
        checkWheelChain();
        return std::move(lines_);
    }

private:
    void add(bool ok, std::string text) { lines_.push_back({ok, std::move(text)}); }

    // Assembles the four bytes little-endian, so bytes 78 56 34 12 give 0x12345678. Returns
    // nothing when the address cannot be read.
    std::optional<std::uint32_t> u32At(GameAddress address) const {
        std::array<std::uint8_t, 4> bytes{};
        if (!memory_.readInto(GameLocation::absolute(address), bytes)) return std::nullopt;
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }

    // Address 0 counts as unreadable without any read. For any other address, all size bytes must
    // read.
    bool readable(GameAddress address, std::size_t size) const {
        std::vector<std::uint8_t> bytes(size);
        return address != 0 && memory_.readInto(GameLocation::absolute(address), bytes);
    }

    // Raw bytes up to the first zero; nothing when the place cannot be read.
    std::optional<std::string> rawText(GameAddress address, std::size_t size) const {
        std::vector<std::uint8_t> bytes(size);
        if (!memory_.readInto(GameLocation::absolute(address), bytes)) return std::nullopt;
        // When the span holds no zero, the text is all size bytes.
        const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
        return std::string(bytes.begin(), end);
    }

    void checkProbe() {
        const std::string at = "probe " + hexEntry(release_.probeAddress);
        // The raw read only tests that the probe can be read. The text that is compared comes from
        // readString.
        const auto text = rawText(release_.probeAddress, 4);
        if (!text) return add(false, at + " cannot be read");
        const std::string read = memory_.readString(GameLocation::absolute(release_.probeAddress), 4);
        add(read == release_.probeText, at + " reads \"" + read + "\"" +
                                            (read == release_.probeText ? "" : ", not \"" + release_.probeText + "\""));
    }

    void checkTexts() {
        // Each status text is read over its own fixed span, from 3 bytes for the car code to 24
        // for the name.
        const struct {
            std::string_view name;
            const MapEntry& entry;
            std::size_t size;
        } texts[] = {{"NameAddress", map_.NameAddress, 24},
                     {"CarPlateAddress", map_.CarPlateAddress, 8},
                     {"CarAddress", map_.CarAddress, 16},
                     {"CarCodeAddress", map_.CarCodeAddress, 3},
                     {"TrackAddress", map_.TrackAddress, 16}};
        for (const auto& t : texts) {
            if (!t.entry) continue;
            const std::string at = std::string(t.name) + " " + hexEntry(*t.entry);
            const auto raw = rawText(*t.entry, t.size);
            if (!raw) {
                add(false, at + " cannot be read");
                continue;
            }
            // Printable here means no control byte and no 0x7F. Bytes at 0x80 and above pass,
            // because the test casts to unsigned.
            const bool printable = !raw->empty() && std::all_of(raw->begin(), raw->end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
            });
            // The line shows readString's text, while the printable test ran on the raw bytes.
            const std::string shown = memory_.readString(GameLocation::absolute(*t.entry), t.size);
            // A zero first byte gives an empty text, which fails rather than counting as
            // printable.
            if (raw->empty())
                add(false, at + " reads no text");
            else
                add(printable, at + (printable ? " reads \"" + shown + "\"" : " reads bytes that are no text: " +
                                                                                hexBytes(ByteSequence(raw->begin(), raw->end()))));
        }
    }

    // Follows one pointer: reads the 32-bit value at the anchor, then requires four readable bytes
    // at the target, so a null target fails.
    void checkPointer(std::string_view name, const MapEntry& anchor) {
        if (!anchor) return;
        const std::string at = std::string(name) + " " + hexEntry(*anchor);
        const auto target = u32At(*anchor);
        if (!target) return add(false, at + " cannot be read");
        add(readable(*target, 4), at + " -> " + hexEntry(*target) + (readable(*target, 4) ? "" : ", which cannot be read"));
    }

    void checkPointers() {
        checkPointer("GarageCarPointer", map_.GarageCarPointer);
        checkPointer("CarListPointer", map_.CarListPointer);
        // Skipped when both anchors hold the same value, which would only repeat the
        // CarListPointer line.
        if (map_.WheelCarListPointer != map_.CarListPointer) checkPointer("WheelCarListPointer", map_.WheelCarListPointer);
        checkPointer("GravityPointer", map_.GravityPointer);
        checkPointer("SteeringLockPointer", map_.SteeringLockPointer);
        // FreezeCarZeroBase is checked only when FreezeCarZeroOffset is set too.
        if (map_.FreezeCarZeroOffset) checkPointer("FreezeCarZeroBase", map_.FreezeCarZeroBase);
    }

    // One line per car-type field: every one of the twelve types within [low, high] (after `scale`).
    void checkCarTypeFloat(std::string_view name, const MapEntry& field, double low, double high, double scale,
                           std::string_view unit) {
        // Needs the field and the table's address and stride. If any of them is unset, no line is
        // added.
        if (!field || !map_.CarTypeTableAddress || !map_.CarTypeStride) return;
        double least = 0, most = 0;
        for (int type = 0; type < 12; ++type) {
            std::array<std::uint8_t, 4> bytes{};
            const GameLocation at = carTypeField(map_, type, field);
            // The first type that cannot be read, or that falls outside the range, ends the check
            // with a failing line naming that type.
            if (!memory_.readInto(at, bytes)) return add(false, "car type " + std::to_string(type) + " " + std::string(name) + " at " + hexEntry(at.base) + " cannot be read");
            // The value is scaled before the range test: an idle of 80 rad/s times 9.5493 gives
            // 763.944 rpm, which lies within 300 to 6000.
            const double value = static_cast<double>(memory_.readFloat(at)) * scale;
            // Written as a negated range test so that a NaN also fails.
            if (!(value >= low && value <= high))
                return add(false, "car type " + std::to_string(type) + " " + std::string(name) + " at " +
                                      hexEntry(at.base) + " reads " + number(value) + std::string(unit) + ", not " +
                                      number(low) + " to " + number(high));
            // Type 0 seeds the least and most values that the passing line reports.
            least = type == 0 ? value : std::min(least, value);
            most = type == 0 ? value : std::max(most, value);
        }
        add(true, "car types " + std::string(name) + ": " + number(least) + " to " + number(most) + std::string(unit));
    }

    void checkCarTypeBytes(std::string_view name, const MapEntry& minField, const MapEntry& maxField, int low, int high) {
        if (!minField || !maxField || !map_.CarTypeTableAddress || !map_.CarTypeStride) return;
        for (int type = 0; type < 12; ++type) {
            std::array<std::uint8_t, 1> lowest{}, highest{};
            if (!memory_.readInto(carTypeField(map_, type, minField), lowest) ||
                !memory_.readInto(carTypeField(map_, type, maxField), highest))
                return add(false, "car type " + std::to_string(type) + " " + std::string(name) + " cannot be read");
            // The minimum byte is held to the low bound and the maximum byte to the high bound,
            // and the minimum may not exceed the maximum. Gears of 2 to 6 hold, while 0 to 6 or 7
            // to 5 fail.
            if (lowest[0] < low || highest[0] > high || lowest[0] > highest[0])
                return add(false, "car type " + std::to_string(type) + " " + std::string(name) + " reads " +
                                      std::to_string(lowest[0]) + " to " + std::to_string(highest[0]) + ", not within " +
                                      std::to_string(low) + " to " + std::to_string(high));
        }
        add(true, "car types " + std::string(name) + ": within " + std::to_string(low) + " to " + std::to_string(high));
    }

    void checkCarTypes() {
        // Only idle is scaled to rpm. The other fields are compared as read, with a scale of 1.
        checkCarTypeFloat("CtIdleOffset", map_.CtIdleOffset, 300, 6000, kRpmPerRadPerSecond, " rpm");
        checkCarTypeFloat("CtCCMinOffset", map_.CtCCMinOffset, 1, 20000, 1, " cc");
        checkCarTypeFloat("CtCCMaxOffset", map_.CtCCMaxOffset, 1, 20000, 1, " cc");
        checkCarTypeFloat("CtTorqueOffset", map_.CtTorqueOffset, 0.01, 100, 1, "");
        checkCarTypeFloat("CtPowerOffset", map_.CtPowerOffset, 0.001, 10, 1, "");
        checkCarTypeBytes("CtGearsMinOffset and CtGearsMaxOffset", map_.CtGearsMinOffset, map_.CtGearsMaxOffset, 1, 9);
        checkCarTypeBytes("CtCylMinOffset and CtCylMaxOffset", map_.CtCylMinOffset, map_.CtCylMaxOffset, 1, 16);
    }

    void checkDemoRedlines() {
        // One line per demo car whose redline address the map gives. Each redline is a float in
        // radians per second, turned into rpm and held to 1000 to 25000.
        for (std::size_t car = 0; car < kDemoCarNames.size(); ++car) {
            const MapEntry& entry = map_.Demo[car].RedlineAddress;
            if (!entry) continue;
            const std::string at = "Demo" + std::string(kDemoCarNames[car]) + "RedlineAddress " + hexEntry(*entry);
            if (!readable(*entry, 4)) {
                add(false, at + " cannot be read");
                continue;
            }
            const double rpm = static_cast<double>(memory_.readFloat(GameLocation::absolute(*entry))) * kRpmPerRadPerSecond;
            const bool ok = rpm >= 1000 && rpm <= 25000;
            add(ok, at + " reads " + number(rpm) + " rpm" + (ok ? "" : ", not 1000 to 25000"));
        }
    }

    void checkSite(std::string_view name, const MapEntry& site, const ByteSequence& off, const ByteSequence& on) {
        // A site with neither sequence given has nothing to compare, so it is skipped.
        if (!site || (off.empty() && on.empty())) return;
        // Both sequences are compared over the longer one's span. A site with 3 off bytes and 5 on
        // bytes reads 5 bytes, and only the 5-byte sequence can match.
        const std::size_t size = std::max(off.size(), on.size());
        const std::string at = std::string(name) + " " + hexEntry(*site);
        std::vector<std::uint8_t> held(size);
        if (!memory_.readInto(GameLocation::absolute(*site), held)) return add(false, at + " cannot be read");
        // The whole span either sequence writes: off bytes that cover only its start would call a site
        // off while the rest of the on bytes are still in the game.
        const auto holds = [&](const ByteSequence& bytes) {
            return bytes.size() == size && std::equal(bytes.begin(), bytes.end(), held.begin());
        };
        // The line shows as many bytes as the matching sequence has, or the whole span when
        // neither matches.
        const std::size_t shown = holds(on) ? on.size() : holds(off) ? off.size() : size;
        const std::string read = hexBytes(ByteSequence(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(shown)));
        // Off is tested first, so if the on and off bytes were equal the site would be reported as
        // off.
        if (holds(off))
            add(true, at + " holds the off bytes " + read);
        else if (holds(on))
            add(true, at + " holds the on bytes " + read);
        else
            add(false, at + " holds " + read + ", neither the off bytes " + hexBytes(off) +
                           (on.empty() ? "" : " nor the on bytes " + hexBytes(on)));
    }

    // The drivetrain site's on bytes are built as as many 0x90 bytes as the restore bytes hold.
    // With no restore bytes, both sequences are empty and the site is skipped.
    void checkSites() {
        checkSite("SlickModSite", map_.SlickModSite, map_.SlickModOffBytes, map_.SlickModOnBytes);
        // The drivetrain override replaces the game's instruction with no-ops.
        checkSite("DrivetrainPatchSite", map_.DrivetrainPatchSite, map_.DrivetrainRestoreBytes,
                  ByteSequence(map_.DrivetrainRestoreBytes.size(), 0x90));
        checkSite("PowerPatchSite", map_.PowerPatchSite, map_.PowerPatchOffBytes, map_.PowerPatchOnBytes);
    }

    void checkWheelChain() {
        // Walks the chain with the map's WheelCarSlotOffset. It reads the list pointer, then the
        // car at list plus slot offset, then the wheel block at car plus block offset.
        if (!map_.WheelCarListPointer || !map_.WheelCarSlotOffset || !map_.WheelBlockPointerOffset) return;
        const std::string at = "wheel chain from WheelCarListPointer " + hexEntry(*map_.WheelCarListPointer);
        const auto list = u32At(*map_.WheelCarListPointer);
        if (!list) return add(false, at + " cannot be read");
        const auto car = u32At(*list + *map_.WheelCarSlotOffset);
        if (!car) return add(false, at + ": list " + hexEntry(*list) + ", no car at WheelCarSlotOffset");
        const auto block = u32At(*car + *map_.WheelBlockPointerOffset);
        if (!block) return add(false, at + ": car " + hexEntry(*car) + ", no wheel block at WheelBlockPointerOffset");
        const std::array<const MapEntry*, 4> wheels = {&map_.WheelOffset1, &map_.WheelOffset2, &map_.WheelOffset3,
                                                       &map_.WheelOffset4};
        // Each of the four wheel records must read over kWheelRecordSpan bytes from block plus its
        // offset. An unset wheel offset fails here instead of being skipped.
        for (std::size_t w = 0; w < wheels.size(); ++w)
            if (!*wheels[w] || !readable(*block + **wheels[w], kWheelRecordSpan))
                return add(false, at + ": car " + hexEntry(*car) + ", block " + hexEntry(*block) + ", wheel " +
                                      std::to_string(w + 1) + " cannot be read");
        add(true, at + ": car " + hexEntry(*car) + ", block " + hexEntry(*block) + ", four wheels");
    }

    // Six significant digits: 763.944 stays as it is, and 1234567 becomes 1.23457e+06.
    static std::string number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", value);
        return text;
    }

    // References to the caller's memory and release, which must outlive the Checker. checkMap
    // keeps the Checker within one expression.
    const GameMemory& memory_;
    const Release& release_;
    MemoryMap map_;
    std::vector<MapCheckLine> lines_;
};

}  // namespace

std::vector<MapCheckLine> checkMap(const GameMemory& memory, const Release& release) {
    return Checker(memory, release).run();
}

}  // namespace gw
