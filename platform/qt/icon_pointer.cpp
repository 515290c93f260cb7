#include "platform/qt/icon_pointer.h"

#include "platform/posix/library_function.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace {

// The X cursor library's picture of a pointer, as the library lays it out:
// premultiplied ARGB pixels, row by row.
struct CursorPicture {
    unsigned int version;
    unsigned int size;
    unsigned int width;
    unsigned int height;
    unsigned int xhot;
    unsigned int yhot;
    unsigned int delay;
    unsigned int* pixels;
};

struct CursorLibrary {
    char* (*theme)(Display*) = nullptr;
    int (*defaultSize)(Display*) = nullptr;
    CursorPicture* (*loadPicture)(const char* name, const char* theme, int size) = nullptr;
    void (*destroyPicture)(CursorPicture*) = nullptr;

    // Null when the library or one of its functions is not there.
    static const CursorLibrary* Loaded() {
        static const CursorLibrary* const library = Load();
        return library;
    }

private:
    static const CursorLibrary* Load() {
        void* handle = dlopen("libXcursor.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return nullptr;
        }
        static CursorLibrary library;
        const bool found = FindFunction(handle, "XcursorGetTheme", library.theme) &&
                           FindFunction(handle, "XcursorGetDefaultSize", library.defaultSize) &&
                           FindFunction(handle, "XcursorLibraryLoadImage", library.loadPicture) &&
                           FindFunction(handle, "XcursorImageDestroy", library.destroyPicture);
        return found ? &library : nullptr;
    }
};

} // namespace

std::optional<QCursor> ThemeIconPointer() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    const CursorLibrary* library = CursorLibrary::Loaded();
    if (display == nullptr || library == nullptr) {
        return std::nullopt;
    }
    // The theme and size the desktop set, as for every other pointer.
    CursorPicture* picture =
        library->loadPicture("icon", library->theme(display), library->defaultSize(display));
    if (picture == nullptr) {
        return std::nullopt;
    }
    // Copied: the image would otherwise go on reading the library's pixels.
    const QImage image =
        QImage(reinterpret_cast<const uchar*>(picture->pixels), static_cast<int>(picture->width),
               static_cast<int>(picture->height), static_cast<qsizetype>(picture->width) * 4,
               QImage::Format_ARGB32_Premultiplied)
            .copy();
    const QCursor pointer(QPixmap::fromImage(image), static_cast<int>(picture->xhot),
                          static_cast<int>(picture->yhot));
    library->destroyPicture(picture);
    return pointer;
}
