#pragma once

// The file formats the artwork is kept in: Windows bitmaps and icons, PNG
// and XPM, written byte by byte.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

// Straight (not premultiplied) colour; alpha 0 is clear.
struct Rgba {
    uint8_t r, g, b, a;
};

// A picture of width × height pixels, row by row from the top.
struct RgbaImage {
    int width;
    int height;
    std::vector<Rgba> pixels;
};

// A 32 × 32 picture in 16 colours: an index into the palette, or Clear.
constexpr int Clear = -1;
using IndexedIcon = std::array<std::array<int, 32>, 32>;

class Bytes {
public:
    void U8(uint8_t v) { data.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void BigEndianU32(uint32_t v);
    void Append(const std::vector<uint8_t>& more);
    std::vector<uint8_t> data;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& data);

void BitmapInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, uint32_t imageSize,
                      uint32_t colours);

// One image of an icon file, as stored in it.
struct IconImage {
    int size;    // pixels across and down
    int colours; // 0 for more than 256
    int bitsPerPixel;
    std::vector<uint8_t> data;
};

// A 32 × 32 picture in the 16 colours of the palette, with its mask.
IconImage SixteenColourIconImage(const IndexedIcon& pixels, const std::array<Rgb, 16>& palette);
// A picture in 32-bit colour with alpha, with its mask for older readers.
IconImage TrueColourIconImage(const RgbaImage& image);
// A picture stored as PNG, as icons of 256 pixels are.
IconImage PngIconImage(const RgbaImage& image);
std::vector<uint8_t> IconFile(const std::vector<IconImage>& images);

std::vector<uint8_t> Png(const RgbaImage& image);
std::string Xpm(const std::string& name, const IndexedIcon& pixels,
                const std::array<Rgb, 16>& palette);
