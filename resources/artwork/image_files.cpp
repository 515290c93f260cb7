/*
 * Turns pictures held in memory into the bytes of icon, PNG and XPM files. The binary encoders
 * append to a Bytes buffer: low byte first for the Windows formats, high byte first for the
 * numbers in a PNG. Icons take two steps: an encoder makes each IconImage, then IconFile puts a
 * directory in front of them. Pixel indices and picture sizes are taken as given, so the caller
 * must supply pictures that fit their stated dimensions.
 */
#include "image_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <zlib.h>

// Low byte first: 0x1234 is stored as 34 12.
void Bytes::U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
}

void Bytes::U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
}

// The shift has to be signed, since the loop ends when it drops from 0 to -8.
void Bytes::BigEndianU32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        U8(static_cast<uint8_t>(v >> shift));
    }
}

// The bytes must not be this buffer's own data, because insert may not read from the vector it
// grows.
void Bytes::Append(const std::vector<uint8_t>& more) {
    data.insert(data.end(), more.begin(), more.end());
}

// Binary mode keeps a byte 0x0A from becoming two bytes on Windows. An existing file is replaced.
void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// A positive height means that the rows follow bottom first. For an icon the height counts the
// colour rows and the mask rows together, so it is twice the picture's.
void BitmapInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, uint32_t imageSize,
                      uint32_t colours) {
    out.U32(40);
    out.U32(static_cast<uint32_t>(width));
    out.U32(static_cast<uint32_t>(height));
    out.U16(1);
    out.U16(static_cast<uint16_t>(bitsPerPixel));
    out.U32(0); // BI_RGB: uncompressed
    out.U32(imageSize);
    out.U32(3780); // 96 dots per inch, in dots per metre
    out.U32(3780);
    out.U32(colours);
    out.U32(0);
}

namespace {

// The mask of an icon image: one bit a pixel, 1 where the desktop shows
// through, bottom row first, each row a multiple of 32 bits.
template <typename IsClear> void Mask(Bytes& out, int size, IsClear isClear) {
    // Rounds up to whole 32-bit units: size 32 gives 4 bytes, size 48 gives 79 / 32 = 2 units, or
    // 8 bytes.
    const int rowBytes = (size + 31) / 32 * 4;
    for (int y = size - 1; y >= 0; --y) {
        for (int byte = 0; byte < rowBytes; ++byte) {
            uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                // Padding bits lie beyond the picture, so x is tested before isClear may read a
                // pixel; they stay 0.
                if (x < size && isClear(x, y)) {
                    bits |= static_cast<uint8_t>(0x80 >> bit);
                }
            }
            out.U8(bits);
        }
    }
}

// The length counts the content alone, but the checksum covers type and content, which is why the
// two are joined first. Empty content is valid: its checksum covers just the four type letters.
void PngChunk(Bytes& out, const char* type, const std::vector<uint8_t>& content) {
    out.BigEndianU32(static_cast<uint32_t>(content.size()));
    Bytes typed;
    for (int i = 0; i < 4; ++i) {
        typed.U8(static_cast<uint8_t>(type[i]));
    }
    typed.Append(content);
    out.Append(typed.data);
    out.BigEndianU32(
        static_cast<uint32_t>(crc32(0, typed.data.data(), static_cast<uInt>(typed.data.size()))));
}

} // namespace

IconImage SixteenColourIconImage(const IndexedIcon& pixels, const std::array<Rgb, 16>& palette) {
    constexpr int Size = 32;
    Bytes image;
    // 32 × 32 pixels at half a byte are 512 bytes, and the mask adds 32 rows of 4 bytes, 128.
    constexpr uint32_t ColourBytes = Size * Size / 2;
    constexpr uint32_t MaskBytes = Size * 4;
    BitmapInfoHeader(image, Size, Size * 2, 4, ColourBytes + MaskBytes, 16);
    for (const Rgb& c : palette) {
        image.U8(c.b);
        image.U8(c.g);
        image.U8(c.r);
        image.U8(0);
    }
    // Clear is -1 and would set the bits of both pixels in a byte. Index 0 should be black in the
    // palette, since a masked pixel leaves the desktop unchanged only where its colour is black.
    const auto index = [&](int x, int y) { return pixels[y][x] == Clear ? 0 : pixels[y][x]; };
    for (int y = Size - 1; y >= 0; --y) { // bottom-up
        for (int x = 0; x < Size; x += 2) {
            // The left pixel takes the high half: indices 11 and 7 make 0xB7.
            image.U8(static_cast<uint8_t>(index(x, y) << 4 | index(x + 1, y)));
        }
    }
    Mask(image, Size, [&](int x, int y) { return pixels[y][x] == Clear; });
    return {Size, 16, 4, image.data};
}

// Only the width is read, so the picture must be square.
IconImage TrueColourIconImage(const RgbaImage& picture) {
    const int size = picture.width;
    Bytes image;
    const auto colourBytes = static_cast<uint32_t>(size * size * 4);
    const auto maskBytes = static_cast<uint32_t>((size + 31) / 32 * 4 * size);
    BitmapInfoHeader(image, size, size * 2, 32, colourBytes + maskBytes, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const Rgba& c = picture.pixels[static_cast<std::size_t>(y * size + x)];
            image.U8(c.b);
            image.U8(c.g);
            image.U8(c.r);
            image.U8(c.a);
        }
    }
    // Just alpha 0 is masked out; a pixel of alpha 1 already counts as solid here.
    Mask(image, size, [&](int x, int y) {
        return picture.pixels[static_cast<std::size_t>(y * size + x)].a == 0;
    });
    return {size, 0, 32, image.data};
}

// The PNG goes in whole, with no bitmap header or mask, as its alpha channel carries the
// transparency.
IconImage PngIconImage(const RgbaImage& image) {
    return {image.width, 0, 32, Png(image)};
}

std::vector<uint8_t> IconFile(const std::vector<IconImage>& images) {
    Bytes file;
    file.U16(0); // reserved
    file.U16(1); // an icon
    file.U16(static_cast<uint16_t>(images.size()));
    // The first image follows the 6-byte header and the 16-byte entries. With two images it starts
    // at 38; if it is 744 bytes long, the second starts at 782.
    auto offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const IconImage& image : images) {
        file.U8(static_cast<uint8_t>(image.size % 256)); // 0 stands for 256
        file.U8(static_cast<uint8_t>(image.size % 256));
        file.U8(static_cast<uint8_t>(image.colours));
        file.U8(0);
        file.U16(1); // planes
        file.U16(static_cast<uint16_t>(image.bitsPerPixel));
        file.U32(static_cast<uint32_t>(image.data.size()));
        file.U32(offset);
        offset += static_cast<uint32_t>(image.data.size());
    }
    // The order must match the entries above, whose offsets were added up in it.
    for (const IconImage& image : images) {
        file.Append(image.data);
    }
    return file.data;
}

std::vector<uint8_t> Png(const RgbaImage& image) {
    Bytes out;
    for (int b : {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}) { // "\x89PNG\r\n\x1A\n"
        out.U8(static_cast<uint8_t>(b));
    }
    Bytes header;
    header.BigEndianU32(static_cast<uint32_t>(image.width));
    header.BigEndianU32(static_cast<uint32_t>(image.height));
    for (int b : {8, 6, 0, 0, 0}) { // 8 bits a channel, RGBA, deflate, no filter, in order
        header.U8(static_cast<uint8_t>(b));
    }
    PngChunk(out, "IHDR", header.data);

    // Each row takes 1 + 4 × width bytes, the first being its filter type.
    std::vector<uint8_t> rows;
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0); // no filter on this row
        for (int x = 0; x < image.width; ++x) {
            const Rgba& c = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            rows.insert(rows.end(), {c.r, c.g, c.b, c.a});
        }
    }
    // packedSize goes in as the room available and comes back as the length used, so the buffer is
    // cut to it before it becomes a chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        std::fputs("draw_artwork: a PNG image could not be compressed\n", stderr);
        std::exit(1);
    }
    packed.resize(packedSize);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out.data;
}

// The name becomes a C identifier in the text. The 17 colours are the palette's 16 and a space for
// Clear.
std::string Xpm(const std::string& name, const IndexedIcon& pixels,
                const std::array<Rgb, 16>& palette) {
    std::string xpm =
        "/* XPM */\nstatic char* " + name + "[] = {\n\"32 32 17 1\",\n\"  c None\",\n";
    const std::string keys = "0123456789abcdef";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        char colour[32];
        std::snprintf(colour, sizeof colour, "\"%c c #%02X%02X%02X\",\n", keys[i], palette[i].r,
                      palette[i].g, palette[i].b);
        xpm += colour;
    }
    for (std::size_t y = 0; y < pixels.size(); ++y) {
        xpm += '"';
        for (int index : pixels[y]) {
            xpm += index == Clear ? ' ' : keys[static_cast<std::size_t>(index)];
        }
        xpm += y + 1 < pixels.size() ? "\",\n" : "\"};\n";
    }
    return xpm;
}
