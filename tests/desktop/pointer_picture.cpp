// The pictures of pointers, for the test of the pointer over the banner:
//   pointer_picture write FILE SEED  writes a pointer file of the X cursor
//                                    themes, 32 pixels, drawn from SEED;
//   pointer_picture shown            tells the pointer the display shows now.
// Both print the picture's size, hot spot and a digest of its pixels, so
// that what is shown can be told apart from what was written.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Side = 32;

struct Picture {
    std::uint32_t width, height, xhot, yhot;
    std::vector<std::uint32_t> pixels; // ARGB, premultiplied
};

void Print(const Picture& picture) {
    std::uint32_t digest = 2166136261u;
    for (const std::uint32_t pixel : picture.pixels) {
        for (int shift = 0; shift < 32; shift += 8) {
            digest = (digest ^ ((pixel >> shift) & 0xFF)) * 16777619u;
        }
    }
    std::printf("%ux%u at %u,%u digest %08x\n", picture.width, picture.height, picture.xhot,
                picture.yhot, digest);
}

// Opaque and clear pixels only, so that premultiplying changes none.
Picture Drawn(std::uint32_t seed) {
    Picture picture{Side, Side, 3 + seed % 5, 4 + seed % 7, {}};
    std::srand(seed);
    for (std::uint32_t i = 0; i < Side * Side; ++i) {
        const std::uint32_t colour = static_cast<std::uint32_t>(std::rand()) & 0xFFFFFF;
        picture.pixels.push_back(std::rand() % 3 == 0 ? 0 : 0xFF000000 | colour);
    }
    return picture;
}

void Put(std::ofstream& file, std::uint32_t value) {
    const char bytes[] = {static_cast<char>(value), static_cast<char>(value >> 8),
                          static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    file.write(bytes, 4);
}

// The file format of X cursor themes: a header, a table of contents of one
// entry, and one image chunk.
bool Write(const char* name, const Picture& picture) {
    constexpr std::uint32_t ImageType = 0xFFFD0002;
    std::ofstream file(name, std::ios::binary);
    file.write("Xcur", 4);
    Put(file, 16);      // header size
    Put(file, 0x10000); // version
    Put(file, 1);       // entries
    Put(file, ImageType);
    Put(file, Side);    // nominal size
    Put(file, 16 + 12); // where the chunk starts
    Put(file, 36);      // chunk header size
    Put(file, ImageType);
    Put(file, Side);
    Put(file, 1); // image version
    for (const std::uint32_t value :
         {picture.width, picture.height, picture.xhot, picture.yhot, 0u}) { // 0: no delay
        Put(file, value);
    }
    for (const std::uint32_t pixel : picture.pixels) {
        Put(file, pixel);
    }
    return static_cast<bool>(file);
}

bool Shown(Picture& picture) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        XCloseDisplay(display);
        return false;
    }
    picture = {image->width, image->height, image->xhot, image->yhot, {}};
    for (int i = 0; i < image->width * image->height; ++i) {
        picture.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    }
    XFree(image);
    XCloseDisplay(display);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        const Picture picture = Drawn(static_cast<std::uint32_t>(std::atoi(argv[3])));
        if (!Write(argv[2], picture)) {
            std::perror(argv[2]);
            return 1;
        }
        Print(picture);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "shown") == 0) {
        Picture picture;
        if (!Shown(picture)) {
            std::fputs("no pointer picture from the display\n", stderr);
            return 1;
        }
        Print(picture);
        return 0;
    }
    std::fputs("usage: pointer_picture write FILE SEED | pointer_picture shown\n", stderr);
    return 2;
}
