/*
 * Checks the program's pictures byte by byte and pixel by pixel. The byte tests load a whole file
 * into a vector and read its headers through U16 and U32, so they depend on neither Qt nor the
 * machine's byte order. For the icon, the directory is parsed first, and its offsets then lead to
 * the images. The rendition tests go through Qt instead and compare each image file with the
 * 32-pixel XPM, which serves as the reference.
 */
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, not an error, so callers check the size before anything else.
std::vector<uint8_t> ReadResource(const std::string& name) {
    std::ifstream in(std::string(RESOURCES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian: the bytes 20 01 give 0x0120, or 288. at() throws past the end, so a truncated
// file fails the test instead of being read out of bounds.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

struct IconEntry {
    // size is the width in pixels, and offset counts from the start of the file.
    uint32_t size, colours, bitsPerPixel, bytes, offset;
};

std::vector<IconEntry> IconEntries(const std::vector<uint8_t>& ico) {
    std::vector<IconEntry> entries;
    // The count stands at byte 4, and 16-byte entries follow the 6-byte header, so entry 1 starts
    // at byte 22.
    for (size_t i = 0; i < U16(ico, 4); ++i) {
        const size_t at = 6 + 16 * i;
        // The width has a single byte, in which 0 stands for 256.
        entries.push_back({ico.at(at) == 0 ? 256u : ico.at(at), ico.at(at + 2), U16(ico, at + 6),
                           U32(ico, at + 8), U32(ico, at + 12)});
    }
    return entries;
}

// The window shows the 32-pixel, 16-colour image; Explorer the others.
TEST(Artwork, TheIconHoldsTheWindowsSixteenColourImageAndTheSizesExplorerShows) {
    std::vector<uint8_t> ico = ReadResource("tarnwell.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(U16(ico, 0), 0u);
    EXPECT_EQ(U16(ico, 2), 1u) << "type: icon";
    const std::vector<IconEntry> entries = IconEntries(ico);
    ASSERT_EQ(entries.size(), 4u);
    for (const IconEntry& entry : entries) {
        // An assertion, since the code below follows these offsets into the file and partly
        // indexes without a bounds check.
        ASSERT_LE(entry.offset + entry.bytes, ico.size()) << entry.size;
    }
    EXPECT_EQ(entries[0].size, 16u);
    EXPECT_EQ(entries[2].size, 48u);
    EXPECT_EQ(entries[3].size, 256u);
    // The 16- and 48-pixel images. Each starts with a bitmap header, whose first field is its own
    // length of 40 bytes.
    for (size_t i : {0, 2}) {
        EXPECT_EQ(entries[i].bitsPerPixel, 32u) << entries[i].size;
        EXPECT_EQ(U32(ico, entries[i].offset), 40u) << "a bitmap";
    }
    // The largest image is a whole PNG file. Its signature starts with a byte that is not text, so
    // the comparison takes bytes 1 to 3.
    EXPECT_EQ(std::string(ico.begin() + entries[3].offset + 1, ico.begin() + entries[3].offset + 4),
              "PNG");

    const IconEntry& window = entries[1];
    EXPECT_EQ(window.size, 32u);
    EXPECT_EQ(window.colours, 16u);
    EXPECT_EQ(window.bitsPerPixel, 4u);
    // The image: a bitmap of twice the height, colour pixels then the mask.
    const uint32_t offset = window.offset;
    EXPECT_EQ(U32(ico, offset), 40u);
    EXPECT_EQ(U32(ico, offset + 4), 32u);
    EXPECT_EQ(U32(ico, offset + 8), 64u);
    EXPECT_EQ(U16(ico, offset + 14), 4u);
    EXPECT_EQ(U32(ico, offset + 16), 0u) << "uncompressed";
    // Sixteen palette entries of 4 bytes, then half a byte per pixel, then one bit per pixel: 64,
    // 512 and 128 bytes. Rows of 16 and 4 bytes are already multiples of four, so no padding comes
    // in.
    const size_t palette = 16 * 4, colourBits = 32 * 32 / 2, maskBits = 32 * 32 / 8;
    // With the header this makes 744 bytes. The mask is found by adding up the parts before it, so
    // any other length would make the count below read the wrong bytes.
    ASSERT_EQ(window.bytes, 40 + palette + colourBits + maskBits);
    const size_t mask = offset + 40 + palette + colourBits;
    size_t transparent = 0;
    for (size_t i = mask; i < mask + maskBits; ++i) {
        // A set mask bit leaves the screen showing through, so the sum is the number of
        // transparent pixels out of 1024.
        transparent += static_cast<size_t>(__builtin_popcount(ico[i]));
    }
    EXPECT_GT(transparent, 0u) << "the corners show the desktop";
    EXPECT_LT(transparent, 32u * 32u) << "there is a picture";
}

// Every larger or smaller rendition is the 32-pixel picture: each pixel that
// lies inside one of its cells has that cell's colour, or is clear where the
// cell is; a pixel across several cells is as opaque as the share of them
// that is drawn.
struct Rendition {
    // Relative to RESOURCES_DIR.
    const char* file;
    int image; // in the file
    // The expected side in pixels, from which the scale to the 32 cells follows.
    int size;
};

class IconRenditions : public testing::TestWithParam<Rendition> {};

TEST_P(IconRenditions, AreTheThirtyTwoPixelPictureAtTheirSize) {
    // Both pictures are converted to the same format, so that pixels can be compared as plain ARGB
    // values.
    const QImage cells =
        QImage(QString(RESOURCES_DIR) + "/tarnwell.xpm").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(cells.size(), QSize(32, 32));
    QImageReader reader(QString(RESOURCES_DIR) + "/" + GetParam().file);
    // A new reader already stands at image 0, so only the later images of the icon need a jump.
    if (GetParam().image > 0) {
        ASSERT_TRUE(reader.jumpToImage(GetParam().image)) << reader.errorString().toStdString();
    }
    // A failed read gives a null image of size 0 x 0, which the size check then reports with the
    // reader's error.
    const QImage rendition = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(rendition.size(), QSize(GetParam().size, GetParam().size))
        << reader.errorString().toStdString();

    const double cell = 32.0 / GetParam().size; // a pixel's side, in cells
    int differing = 0;
    for (int y = 0; y < rendition.height(); ++y) {
        for (int x = 0; x < rendition.width(); ++x) {
            const QRgb pixel = rendition.pixel(x, y);
            const int left = int(x * cell), top = int(y * cell);
            // The cells touched run from left up to but not including right. At 48 pixels a pixel
            // is 2/3 of a cell wide: pixel 0 spans 0 to 0.67 and touches cell 0 alone, while pixel
            // 1 spans 0.67 to 1.33 and touches cells 0 and 1. At 16 pixels each one covers 2 x 2
            // cells.
            const int right = int(std::ceil((x + 1) * cell)),
                      bottom = int(std::ceil((y + 1) * cell));
            if (right - left == 1 && bottom - top == 1) {
                const QRgb expected = cells.pixel(left, top);
                // A clear pixel has no visible colour, so only its alpha counts; a drawn one must
                // match in all four channels.
                const bool same = qAlpha(expected) == 0 ? qAlpha(pixel) == 0 : pixel == expected;
                differing += same ? 0 : 1;
            } else {
                int drawn = 0;
                for (int cy = top; cy < bottom; ++cy) {
                    for (int cx = left; cx < right; ++cx) {
                        drawn += qAlpha(cells.pixel(cx, cy)) != 0 ? 1 : 0;
                    }
                }
                // Pixels over several cells are checked for opacity but not for colour. With 4 of
                // 4 cells drawn the alpha must be 255, with none 0; with 3 of 4 the pixel is
                // passed over.
                const int cellsCovered = (right - left) * (bottom - top);
                // Only when all or none are drawn is the opacity known without shares.
                if (drawn == cellsCovered || drawn == 0) {
                    differing += qAlpha(pixel) == (drawn == 0 ? 0 : 255) ? 0 : 1;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// The file type is part of each test's name because GoogleTest needs unique names, and the sizes
// 48 and 256 occur both as PNG and in the icon.
INSTANTIATE_TEST_SUITE_P(Artwork, IconRenditions,
                         testing::Values(Rendition{"icons/48x48/apps/tarnwell.png", 0, 48},
                                         Rendition{"icons/64x64/apps/tarnwell.png", 0, 64},
                                         Rendition{"icons/128x128/apps/tarnwell.png", 0, 128},
                                         Rendition{"icons/256x256/apps/tarnwell.png", 0, 256},
                                         Rendition{"tarnwell.ico", 0, 16},
                                         Rendition{"tarnwell.ico", 1, 32},
                                         Rendition{"tarnwell.ico", 2, 48},
                                         Rendition{"tarnwell.ico", 3, 256}),
                         [](const testing::TestParamInfo<Rendition>& info) {
                             return std::string(info.param.file).find(".ico") != std::string::npos
                                        ? "ico_" + std::to_string(info.param.size)
                                        : "png_" + std::to_string(info.param.size);
                         });

TEST(Artwork, TheBannerIsAnUncompressed24BitBitmapOnBlack) {
    std::vector<uint8_t> bmp = ReadResource("banner.bmp");
    // 14 bytes of file header and 40 of bitmap header, which the fields read below lie in.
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
    // Pixel data of exactly 60 rows of 1104 bytes must end the file; this also keeps the unchecked
    // corner reads in range.
    ASSERT_EQ(pixels + rowBytes * 60, bmp.size());
    // The corners are black.
    for (size_t corner : {size_t{0}, rowBytes - 3, rowBytes * 59, rowBytes * 60 - 3}) {
        for (size_t channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(bmp[pixels + corner + channel], 0) << "at " << corner;
        }
    }
}

} // namespace
