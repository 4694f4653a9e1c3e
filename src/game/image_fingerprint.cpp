#include "game/image_fingerprint.h"

#include <algorithm>
#include <array>
#include <span>

namespace gw {
namespace {

// DOS header: "MZ", and the offset of the PE header at 0x3C.
constexpr std::size_t kDosHeaderSize = 0x40;
constexpr std::size_t kPeOffsetField = 0x3C;
// From the PE signature: the COFF header (its time stamp at 8), then the optional header, whose size of
// image sits at 56 in both the 32-bit and the 64-bit layout.
constexpr std::size_t kStampField = 8;
constexpr std::size_t kOptionalHeader = 24;
constexpr std::size_t kSizeOfImageField = kOptionalHeader + 56;
constexpr std::size_t kPeHeaderRead = kSizeOfImageField + 4;
// Linkers put the PE header within the first page; anything further out is not a header.
constexpr std::uint32_t kPeOffsetLimit = 0x1000 - kPeHeaderRead;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kMinimalPeOffset = 0x80;

std::uint16_t u16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return u32OfBytes(bytes.subspan(at).first<4>());
}

void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFFU);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    const auto le = bytesOfU32(value);
    std::copy(le.begin(), le.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::optional<ImageFingerprint> readImageFingerprint(const GameMemory& memory) {
    std::array<std::uint8_t, kDosHeaderSize> dos{};
    if (!memory.readInto(GameLocation::absolute(kGameImageBase), dos)) return std::nullopt;
    if (dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
    const std::uint32_t peOffset = u32At(dos, kPeOffsetField);
    if (peOffset < kDosHeaderSize || peOffset > kPeOffsetLimit) return std::nullopt;

    std::array<std::uint8_t, kPeHeaderRead> pe{};
    if (!memory.readInto(GameLocation::absolute(kGameImageBase + peOffset), pe)) return std::nullopt;
    if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) return std::nullopt;
    const std::uint16_t magic = u16At(pe, kOptionalHeader);
    if (magic != kPe32Magic && magic != kPe32PlusMagic) return std::nullopt;
    const ImageFingerprint fingerprint{u32At(pe, kStampField), u32At(pe, kSizeOfImageField)};
    if (fingerprint.sizeOfImage == 0) return std::nullopt;
    return fingerprint;
}

std::vector<std::uint8_t> minimalImageHeader(const ImageFingerprint& fingerprint) {
    constexpr std::size_t pe = kMinimalPeOffset;
    std::vector<std::uint8_t> bytes(pe + kPeHeaderRead, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    putU32(bytes, kPeOffsetField, kMinimalPeOffset);
    bytes[pe] = 'P';
    bytes[pe + 1] = 'E';
    putU16(bytes, pe + 4, 0x014C);  // i386
    putU32(bytes, pe + kStampField, fingerprint.timeDateStamp);
    putU16(bytes, pe + 20, 0xE0);    // size of the 32-bit optional header
    putU16(bytes, pe + 22, 0x0102);  // executable, 32-bit machine
    putU16(bytes, pe + kOptionalHeader, kPe32Magic);
    putU32(bytes, pe + kOptionalHeader + 28, kGameImageBase);
    putU32(bytes, pe + kSizeOfImageField, fingerprint.sizeOfImage);
    return bytes;
}

}  // namespace gw
