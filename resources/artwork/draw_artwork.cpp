// Draws the icon (tarnwell.ico, tarnwell.xpm and icons/NxN/apps/tarnwell.png) and
// the banner (banner.bmp) into the folder named on the command line. Run by
// `make artwork`; the drawn files are kept in the repository.

#include "image_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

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
// The icon, drawn on a 32 × 32 grid as blocks painted one over another.
struct Block {
    int x0, y0, x1, y1; // the corner cells, both inside
    Colour colour;
};

// A filing cabinet of three drawers held in a clamp.
std::vector<Block> IconBlocks() {
    std::vector<Block> blocks = {
        {7, 3, 24, 30, Black},  // cabinet outline
        {8, 4, 23, 29, Silver}, // cabinet body
    };
    for (int drawer = 0; drawer < 3; ++drawer) {
        const int top = 5 + drawer * 8;
        blocks.push_back({9, top, 22, top + 6, Black});
        blocks.push_back({10, top + 1, 21, top + 5, Grey});
        blocks.push_back({14, top + 2, 17, top + 3, White}); // handle
        blocks.push_back({15, top + 4, 16, top + 4, Black}); // label slot
    }
    // The clamp: a yellow C round the cabinet's right side, with its screw.
    blocks.insert(blocks.end(), {{2, 12, 29, 13, Olive},
                                 {2, 19, 29, 20, Olive},
                                 {27, 12, 29, 20, Olive},
                                 {3, 13, 28, 13, Yellow},
                                 {3, 19, 28, 19, Yellow},
                                 {28, 13, 28, 19, Yellow},
                                 {0, 15, 5, 17, Maroon}, // screw handle
                                 {1, 16, 6, 16, Navy}});
    return blocks;
}

// The icon as drawn, one palette colour a cell.
IndexedIcon IconCells() {
    IndexedIcon cells{};
    for (auto& row : cells) {
        row.fill(Clear);
    }
    for (const Block& block : IconBlocks()) {
        for (int y = block.y0; y <= block.y1; ++y) {
            for (int x = block.x0; x <= block.x1; ++x) {
                cells[y][x] = block.colour;
            }
        }
    }
    return cells;
}

// The icon at size × size pixels: each pixel is the cells it covers, each
// in the share of the pixel's area it takes, so that a whole multiple of 32
// shows the cells as sharp squares.
RgbaImage IconAt(const IndexedIcon& cells, int size) {
    const double cell = 32.0 / size; // a pixel's side, in cells
    const auto overlap = [cell](int pixel, int at) {
        return std::max(0.0,
                        std::min((pixel + 1) * cell, at + 1.0) - std::max(pixel * cell, 1.0 * at));
    };
    RgbaImage image{size, size, {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0; // premultiplied by the covered share
            for (int cy = int(y * cell); cy < 32 && cy < (y + 1) * cell; ++cy) {
                for (int cx = int(x * cell); cx < 32 && cx < (x + 1) * cell; ++cx) {
                    const double share = overlap(x, cx) * overlap(y, cy) / (cell * cell);
                    if (cells[cy][cx] != Clear && share > 0) {
                        const Rgb& colour = Palette[static_cast<std::size_t>(cells[cy][cx])];
                        r += colour.r * share;
                        g += colour.g * share;
                        b += colour.b * share;
                        a += share;
                    }
                }
            }
            const auto channel = [a](double premultiplied) {
                return static_cast<uint8_t>(a > 0 ? std::lround(premultiplied / a) : 0);
            };
            image.pixels.push_back(
                {channel(r), channel(g), channel(b), static_cast<uint8_t>(std::lround(a * 255))});
        }
    }
    return image;
}

// The window's icon (16 colours at 32 pixels, as the window shows it) with
// the sizes Explorer shows a program file at; the same 32 pixels for the
// desktop's menus, whose icon themes read XPM but not ICO; and the sizes the
// menus of larger screens take, as PNG in the icon theme's folders.
void DrawIcon(const std::string& folder) {
    const IndexedIcon cells = IconCells();
    WriteFile(
        folder + "/tarnwell.ico",
        IconFile({TrueColourIconImage(IconAt(cells, 16)), SixteenColourIconImage(cells, Palette),
                  TrueColourIconImage(IconAt(cells, 48)), PngIconImage(IconAt(cells, 256))}));
    std::ofstream(folder + "/tarnwell.xpm") << Xpm("tarnwell", cells, Palette);
    for (int size : {48, 64, 128, 256}) {
        const std::string sized =
            folder + "/icons/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::filesystem::create_directories(sized);
        WriteFile(sized + "/tarnwell.png", Png(IconAt(cells, size)));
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
    std::vector<Rgb> pixel(Width * Height, Rgb{0, 0, 0});
    auto fill = [&](int x0, int y0, int x1, int y1, Rgb colour) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                pixel[y * Width + x] = colour;
            }
        }
    };
    auto text = [&](const std::string& words, int x, int y, int scale, Rgb colour) {
        for (char letter : words) {
            const auto& glyph = Font.at(letter);
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    if (glyph[row][column] == '#') {
                        fill(x + column * scale, y + row * scale, x + column * scale + scale - 1,
                             y + row * scale + scale - 1, colour);
                    }
                }
            }
            x += 6 * scale;
        }
    };
    const Rgb gold{232, 184, 40};
    const Rgb amber{160, 110, 20};
    const Rgb steel{200, 200, 210};
    // A folder with a zip running down its middle.
    fill(10, 10, 30, 14, amber);
    fill(10, 14, 58, 50, gold);
    for (int y = 16; y < 48; y += 4) {
        fill(32, y, 35, y + 1, steel);
        fill(36, y + 2, 39, y + 3, steel);
    }
    fill(31, 46, 40, 52, steel); // the pull
    text("TARNWELL", 74, 8, 4, Rgb{255, 255, 255});
    text("YOUR ZIP ARCHIVES", 76, 44, 1, gold);
    text("ONE CLICK AWAY", 186, 44, 1, steel);

    Bytes file;
    constexpr uint32_t RowBytes = (Width * 3 + 3) / 4 * 4;
    constexpr uint32_t ImageSize = RowBytes * Height;
    file.U8('B');
    file.U8('M');
    file.U32(14 + 40 + ImageSize);
    file.U32(0);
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

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: draw_artwork FOLDER\n", stderr);
        return 2;
    }
    DrawIcon(argv[1]);
    DrawBanner(argv[1]);
    return 0;
}
