// Draws the window icon (tarnwell.ico) and the banner (banner.bmp) into the
// folder named on the command line. Run by `make artwork`; the drawn files
// are kept in the repository beside this program.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Channels are held red first, but the bitmap formats want blue first, so the writing loops below
// reverse them.
struct Rgb {
    uint8_t r, g, b;
};

// A growing buffer for the Windows formats, which store numbers low byte first: U32 of 0x12345678
// appends 78 56 34 12.
class Bytes {
public:
    void U8(uint8_t v) { data.push_back(v); }
    void U16(uint16_t v) {
        U8(v & 0xFF);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    std::vector<uint8_t> data;
};

// Binary mode matters on Windows, where text mode would put an extra byte before each 0x0A in the
// picture.
void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

// Writes the 40-byte header shared by the icon and the banner. The height is positive, so both
// must send their rows bottom first; the icon passes double its height to count the mask rows too.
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
    // 0 here means no shortened palette; the 24-bit banner has none at all.
    out.U32(colours);
    out.U32(0);
}

// The standard 16-colour palette.
const std::array<Rgb, 16> Palette = {{{0, 0, 0},
                                      {128, 0, 0},
                                      {0, 128, 0},
                                      {128, 128, 0},
                                      {0, 0, 128},
                                      {128, 0, 128},
                                      {0, 128, 128},
                                      {192, 192, 192},
                                      {128, 128, 128},
                                      {255, 0, 0},
                                      {0, 255, 0},
                                      {255, 255, 0},
                                      {0, 0, 255},
                                      {255, 0, 255},
                                      {0, 255, 255},
                                      {255, 255, 255}}};
// The values are positions in Palette and must change with it: Yellow is 11 because entry 11 is
// {255, 255, 0}.
enum Colour : uint8_t {
    Black = 0,
    Maroon = 1,
    Olive = 3,
    Navy = 4,
    Silver = 7,
    Grey = 8,
    Yellow = 11,
    White = 15
};
// Lies outside the indices 0 to 15, so it can't be mistaken for a colour.
constexpr int Clear = -1;

// A filing cabinet of three drawers held in a clamp.
void DrawIcon(const std::string& folder) {
    constexpr int Size = 32;
    std::array<std::array<int, Size>, Size> pixel{};
    // The array starts as zeros, which would mean Black, so the background is made Clear before
    // anything is drawn.
    for (auto& row : pixel) {
        row.fill(Clear);
    }
    // Both corners are included: 7, 3 to 24, 30 covers 18 × 28 pixels. Nothing is clipped, so
    // coordinates must stay within 0 to 31. Later calls paint over earlier ones, which makes their
    // order part of the drawing.
    auto fill = [&](int x0, int y0, int x1, int y1, int colour) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                pixel[y][x] = colour;
            }
        }
    };
    fill(7, 3, 24, 30, Black);  // cabinet outline
    fill(8, 4, 23, 29, Silver); // cabinet body
    for (int drawer = 0; drawer < 3; ++drawer) {
        // The drawers start at rows 5, 13 and 21 and are 7 rows high, leaving one silver row
        // between them; the last ends at row 27, inside the body.
        int top = 5 + drawer * 8;
        fill(9, top, 22, top + 6, Black);
        // One pixel smaller on each side, so the black beneath remains as a frame.
        fill(10, top + 1, 21, top + 5, Grey);
        fill(14, top + 2, 17, top + 3, White); // handle
        fill(15, top + 4, 16, top + 4, Black); // label slot
    }
    // The clamp: a yellow C round the cabinet's right side, with its screw.
    fill(2, 12, 29, 13, Olive);
    fill(2, 19, 29, 20, Olive);
    fill(27, 12, 29, 20, Olive);
    // Yellow covers only part of the olive bars, whose uncovered edge pixels serve as the clamp's
    // outline.
    fill(3, 13, 28, 13, Yellow);
    fill(3, 19, 28, 19, Yellow);
    fill(28, 13, 28, 19, Yellow);
    fill(0, 15, 5, 17, Maroon); // screw handle
    // Runs through the middle row of the handle and one pixel past its right end.
    fill(1, 16, 6, 16, Navy);

    Bytes image;
    constexpr uint32_t XorSize = Size * Size / 2;
    constexpr uint32_t AndSize = Size * 4; // 32 bits a row, already a multiple of 4 bytes
    // 512 colour bytes and 128 mask bytes, 640 in all, under a height of 64 rows.
    BitmapInfoHeader(image, Size, Size * 2, 4, XorSize + AndSize, 16);
    for (const Rgb& c : Palette) {
        image.U8(c.b);
        image.U8(c.g);
        image.U8(c.r);
        image.U8(0);
    }
    for (int y = Size - 1; y >= 0; --y) { // bottom-up
        for (int x = 0; x < Size; x += 2) {
            // A clear pixel is written as 0, black, so that with its mask bit set the desktop
            // shows unchanged.
            auto nibble = [&](int px) { return pixel[y][px] == Clear ? 0 : pixel[y][px]; };
            image.U8(static_cast<uint8_t>(nibble(x) << 4 | nibble(x + 1)));
        }
    }
    // The mask comes after all the colour rows, in the same bottom-up order. The leftmost pixel of
    // each group of eight is the highest bit.
    for (int y = Size - 1; y >= 0; --y) {
        for (int x = 0; x < Size; x += 8) {
            uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (pixel[y][x + bit] == Clear) {
                    bits |= static_cast<uint8_t>(0x80 >> bit); // 1: transparent
                }
            }
            image.U8(bits);
        }
    }

    Bytes file;
    file.U16(0); // reserved
    file.U16(1); // icon
    file.U16(1); // one image
    file.U8(Size);
    file.U8(Size);
    file.U8(16); // colours
    file.U8(0);
    file.U16(1); // planes
    file.U16(4); // bits per pixel
    // Header 40, palette 64, colours 512 and mask 128 make 744 bytes.
    file.U32(static_cast<uint32_t>(image.data.size()));
    // The image begins right after the 6-byte file header and its single 16-byte entry, at byte
    // 22.
    file.U32(6 + 16);
    file.data.insert(file.data.end(), image.data.begin(), image.data.end());
    WriteFile(folder + "/tarnwell.ico", file.data);

    // The same picture for the desktop's menus, whose icon themes read XPM
    // but not ICO.
    std::ofstream xpm(folder + "/tarnwell.xpm");
    // The numbers are width, height, colour count and characters per pixel; the 17th colour is the
    // space that stands for Clear.
    xpm << "/* XPM */\nstatic char* tarnwell[] = {\n\"32 32 17 1\",\n\"  c None\",\n";
    const std::string keys = "0123456789abcdef";
    for (size_t i = 0; i < Palette.size(); ++i) {
        // Exactly room for the hash sign, six hex digits and the closing zero.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", Palette[i].r, Palette[i].g,
                      Palette[i].b);
        xpm << '"' << keys[i] << " c " << colour << "\",\n";
    }
    for (int y = 0; y < Size; ++y) {
        xpm << '"';
        for (int x = 0; x < Size; ++x) {
            // An index is written as its hex digit, so Yellow, 11, becomes b.
            xpm << (pixel[y][x] == Clear ? ' ' : keys[pixel[y][x]]);
        }
        xpm << (y + 1 < Size ? "\",\n" : "\"};\n");
    }
}

// 5 × 7 letters, one string a row, '#' for a lit pixel.
const std::map<char, std::array<const char*, 7>> Font = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

// The program's name and what it keeps, beside a zipped folder, on black.
void DrawBanner(const std::string& folder) {
    constexpr int Width = 368;
    constexpr int Height = 60;
    // Rows run from the top, so pixel x, y sits at y × 368 + x.
    std::vector<Rgb> pixel(Width * Height, Rgb{0, 0, 0});
    auto fill = [&](int x0, int y0, int x1, int y1, Rgb colour) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                pixel[y * Width + x] = colour;
            }
        }
    };
    // Paints each lit font pixel as a square of scale × scale. The x parameter is a copy that
    // moves along with the letters.
    auto text = [&](const std::string& words, int x, int y, int scale, Rgb colour) {
        for (char letter : words) {
            // A character that Font lacks, such as B or D, makes at() throw, so new wording may
            // need new letters first.
            const auto& glyph = Font.at(letter);
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    if (glyph[row][column] == '#') {
                        fill(x + column * scale, y + row * scale, x + column * scale + scale - 1,
                             y + row * scale + scale - 1, colour);
                    }
                }
            }
            // Five columns for the letter and one for the gap: at scale 4 each letter moves x by
            // 24.
            x += 6 * scale;
        }
    };
    const Rgb gold{232, 184, 40};
    const Rgb amber{160, 110, 20};
    const Rgb steel{200, 200, 210};
    // A folder with a zip running down its middle.
    fill(10, 10, 30, 14, amber);
    fill(10, 14, 58, 50, gold);
    // Each pass draws a left tooth and, two rows lower, a right one, so they interlock down the
    // folder.
    for (int y = 16; y < 48; y += 4) {
        fill(32, y, 35, y + 1, steel);
        fill(36, y + 2, 39, y + 3, steel);
    }
    // Drawn after the teeth to cover the lowest ones, and hangs two rows below the folder's edge.
    fill(31, 46, 40, 52, steel); // the pull
    text("TARNWELL", 74, 8, 4, Rgb{255, 255, 255});
    text("YOUR ZIP ARCHIVES", 76, 44, 1, gold);
    // The 17 characters before it take 6 pixels each from 76, reaching 178, so 186 leaves a gap
    // between the two phrases.
    text("ONE CLICK AWAY", 186, 44, 1, steel);

    Bytes file;
    // Bitmap rows are padded to a multiple of 4 bytes. 368 × 3 is 1104, already a multiple, so the
    // padding loop below adds nothing unless Width changes.
    constexpr uint32_t RowBytes = (Width * 3 + 3) / 4 * 4;
    constexpr uint32_t ImageSize = RowBytes * Height;
    file.U8('B');
    file.U8('M');
    file.U32(14 + 40 + ImageSize);
    file.U32(0);
    // Where the pixels start: after the 14-byte file header and the 40-byte info header, as there
    // is no palette.
    file.U32(14 + 40);
    BitmapInfoHeader(file, Width, Height, 24, ImageSize, 0);
    for (int y = Height - 1; y >= 0; --y) {
        for (int x = 0; x < Width; ++x) {
            const Rgb& c = pixel[y * Width + x];
            file.U8(c.b);
            file.U8(c.g);
            file.U8(c.r);
        }
        for (uint32_t pad = Width * 3; pad < RowBytes; ++pad) {
            file.U8(0);
        }
    }
    WriteFile(folder + "/banner.bmp", file.data);
}

} // namespace

// The folder must already exist, since opening a stream for writing creates files but not folders.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: draw_artwork FOLDER\n", stderr);
        return 2;
    }
    DrawIcon(argv[1]);
    DrawBanner(argv[1]);
    return 0;
}
