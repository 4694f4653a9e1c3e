/*
 * Checks that readImageFingerprint takes the timestamp and image size from a PE header mapped at
 * kGameImageBase, and gives nothing when that header is missing, malformed or only partly mapped.
 * Each case maps one 0x1000 page of fake memory and writes the header built by minimalImageHeader
 * with one field changed. It then reads the result back through GameMemory.
 */
#include "game/image_fingerprint.h"

#include "platform/fake/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace gw {
namespace {

constexpr ImageFingerprint kBuild = {0x5A1B2C3D, 0x00452000};
constexpr std::size_t kPe = 0x80;  // where minimalImageHeader puts the PE header

struct HeaderCase {
    std::string name;
    std::function<void(std::vector<std::uint8_t>&)> change;
    bool readable;
};

TEST(ImageFingerprint, ReadsTheStampAndSizeOnlyFromAPeHeader) {
    // Offsets follow the PE layout. 0x3C holds the PE header's offset, kPe + 24 holds the optional
    // header's magic, and kPe + 80 holds the size of image. The bytes 0x0B, 0x02 read
    // little-endian make 0x20B, the 64-bit form, which must still read. An offset of 0x20 lands
    // inside the 0x40-byte DOS header and an offset of 0x1000 lands past the one mapped page, so
    // both must give nothing.
    const std::vector<HeaderCase> cases = {
        {"as laid out", [](auto&) {}, true},
        {"64-bit optional header", [](auto& h) { h[kPe + 24] = 0x0B; h[kPe + 25] = 0x02; }, true},
        {"no MZ", [](auto& h) { h[0] = 'Z'; }, false},
        {"no PE signature", [](auto& h) { h[kPe + 1] = 'X'; }, false},
        {"PE offset inside the DOS header", [](auto& h) { h[0x3C] = 0x20; }, false},
        {"PE offset beyond the first page", [](auto& h) { h[0x3C] = 0x00; h[0x3D] = 0x10; }, false},
        {"unknown optional header", [](auto& h) { h[kPe + 24] = 0x07; }, false},
        {"size of image 0", [](auto& h) { std::fill_n(h.begin() + kPe + 80, 4, 0); }, false},
    };
    for (const HeaderCase& c : cases) {
        MemoryImage image;
        image.map(kGameImageBase, 0x1000);
        std::vector<std::uint8_t> header = minimalImageHeader(kBuild);
        c.change(header);
        image.poke(kGameImageBase, header);
        const std::optional<ImageFingerprint> read = readImageFingerprint(GameMemory(&image));
        if (c.readable) {
            EXPECT_EQ(read, kBuild) << c.name;
        } else {
            EXPECT_FALSE(read) << c.name;
        }
    }
}

TEST(ImageFingerprint, NothingWithoutMemoryAtTheImageBase) {
    // A GameMemory with no image behind it gives nothing, and so does an image with no pages
    // mapped.
    EXPECT_FALSE(readImageFingerprint(GameMemory()));
    MemoryImage image;
    EXPECT_FALSE(readImageFingerprint(GameMemory(&image)));
    // The DOS header is there, the PE header it points to is not.
    image.map(kGameImageBase, 0x40);
    const std::vector<std::uint8_t> header = minimalImageHeader(kBuild);
    // Only the first 0x40 bytes are mapped and written, so the offset at 0x3C leads to memory that
    // was never mapped, and the read must report nothing.
    image.poke(kGameImageBase, std::span(header).first(0x40));
    EXPECT_FALSE(readImageFingerprint(GameMemory(&image)));
}

}  // namespace
}  // namespace gw
