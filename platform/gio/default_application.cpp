#include "platform/gio/default_application.h"

#include "platform/posix/library_function.h"

#include <gio/gio.h>
#include <sys/stat.h>

namespace gio {

namespace {

// GIO is loaded the first time something is opened, not at start: the
// window has no use for it before, and loading it costs start-up time and
// memory. Its own header gives each function its type.
struct Library {
    decltype(&g_file_new_for_path) newFileForPath = nullptr;
    decltype(&g_file_get_uri) fileUri = nullptr;
    decltype(&g_app_info_launch_default_for_uri) launchDefaultForUri = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&g_object_unref) unref = nullptr;

    // Null when the library or one of its functions is not there.
    static const Library* Loaded() {
        static const Library* const library = Load();
        return library;
    }

private:
    static const Library* Load() {
        void* handle = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return nullptr;
        }
        static Library library;
        const bool found = FindFunction(handle, "g_file_new_for_path", library.newFileForPath) &&
                           FindFunction(handle, "g_file_get_uri", library.fileUri) &&
                           FindFunction(handle, "g_app_info_launch_default_for_uri",
                                        library.launchDefaultForUri) &&
                           FindFunction(handle, "g_error_free", library.freeError) &&
                           FindFunction(handle, "g_free", library.free) &&
                           FindFunction(handle, "g_object_unref", library.unref);
        return found ? &library : nullptr;
    }
};

// A file that is there goes by its file URI, whatever its name looks like;
// anything else is taken as an address.
std::string UriOf(const Library& gio, const std::string& target) {
    struct stat status {};
    if (stat(target.c_str(), &status) != 0) {
        return target;
    }
    GFile* file = gio.newFileForPath(target.c_str());
    char* uri = gio.fileUri(file);
    std::string result = uri;
    gio.free(uri);
    gio.unref(file);
    return result;
}

} // namespace

bool OpenWithDefaultApplication(const std::string& target) {
    const Library* gio = Library::Loaded();
    if (gio == nullptr) {
        return false;
    }
    GError* error = nullptr;
    const bool started =
        gio->launchDefaultForUri(UriOf(*gio, target).c_str(), nullptr, &error) != FALSE;
    if (error != nullptr) {
        gio->freeError(error);
    }
    return started;
}

} // namespace gio
