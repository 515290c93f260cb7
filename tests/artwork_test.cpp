/*
 * Reads the icon and the banner from the resources folder and checks them byte by byte against
 * their formats. Header fields come first, since the sizes and offsets found there decide where
 * the later checks look for the mask or the pixels.
 */
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, which the size check at the head of each
// test then catches.
std::vector<uint8_t> ReadResource(const std::string& name) {
    std::ifstream in(std::string(RESOURCES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian: the bytes 70 01 in hex give 0x0170, or 368. A read past the end throws through
// at() instead of returning stray data.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}
// The low half comes first. U16 returns 32 bits, so the high half can be shifted by 16 without
// losing any.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

TEST(Artwork, TheIconIsOne32By32SixteenColourImageWithATransparencyMask) {
    std::vector<uint8_t> ico = ReadResource("tarnwell.ico");
    // A 6-byte header and a 16-byte directory entry, which the unchecked indexing below relies on.
    ASSERT_GE(ico.size(), 22u);
    EXPECT_EQ(U16(ico, 0), 0u);
    EXPECT_EQ(U16(ico, 2), 1u) << "type: icon";
    ASSERT_EQ(U16(ico, 4), 1u) << "one image";
    EXPECT_EQ(ico[6], 32);
    EXPECT_EQ(ico[7], 32);
    EXPECT_EQ(ico[8], 16) << "colours";
    EXPECT_EQ(U16(ico, 12), 4u) << "bits per pixel";
    const uint32_t size = U32(ico, 14);
    const uint32_t offset = U32(ico, 18);
    ASSERT_EQ(offset + size, ico.size());

    // The image: a bitmap of twice the height, colour pixels then the mask.
    EXPECT_EQ(U32(ico, offset), 40u);
    EXPECT_EQ(U32(ico, offset + 4), 32u);
    EXPECT_EQ(U32(ico, offset + 8), 64u);
    EXPECT_EQ(U16(ico, offset + 14), 4u);
    EXPECT_EQ(U32(ico, offset + 16), 0u) << "uncompressed";
    // 64 bytes of palette, 512 of pixels at half a byte each and 128 of mask at one bit each; with
    // the 40-byte header that makes 744. Rows take 16 and 4 bytes, so neither part needs padding.
    const size_t palette = 16 * 4, colourBits = 32 * 32 / 2, maskBits = 32 * 32 / 8;
    ASSERT_EQ(size, 40 + palette + colourBits + maskBits);
    const size_t mask = offset + 40 + palette + colourBits;
    size_t transparent = 0;
    for (size_t i = mask; i < ico.size(); ++i) {
        // A set bit in the mask marks a transparent pixel.
        transparent += static_cast<size_t>(__builtin_popcount(ico[i]));
    }
    EXPECT_GT(transparent, 0u) << "the corners show the desktop";
    EXPECT_LT(transparent, 32u * 32u) << "there is a picture";
}

TEST(Artwork, TheBannerIsAnUncompressed24BitBitmapOnBlack) {
    std::vector<uint8_t> bmp = ReadResource("banner.bmp");
    // A 14-byte file header and a 40-byte bitmap header.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    const uint32_t pixels = U32(bmp, 10);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 368u);
    EXPECT_EQ(U32(bmp, 22), 60u);
    EXPECT_EQ(U16(bmp, 28), 24u);
    EXPECT_EQ(U32(bmp, 30), 0u) << "uncompressed";
    const size_t rowBytes = 368 * 3; // already a multiple of four
    // With the pixels starting at 54, this is 54 + 1104 * 60 = 66294 bytes.
    ASSERT_EQ(pixels + rowBytes * 60, bmp.size());
    // The corners are black.
    for (size_t corner : {size_t{0}, rowBytes - 3, rowBytes * 59, rowBytes * 60 - 3}) {
        // Black is zero in all three channels, so their stored order does not matter here.
        for (size_t channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(bmp[pixels + corner + channel], 0) << "at " << corner;
        }
    }
}

} // namespace
