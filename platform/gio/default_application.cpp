#include "platform/gio/default_application.h"

#include "platform/posix/library_function.h"

#include <gio/gio.h>

namespace {

// GIO is loaded the first time something is opened, not at start: the
// window has no use for it before, and loading it costs start-up time and
// memory. Its own header gives each function its type.
struct Library {
    decltype(&g_file_new_for_path) newFileForPath = nullptr;
    decltype(&g_file_get_uri) fileUri = nullptr;
    decltype(&g_app_info_get_default_for_type) defaultForType = nullptr;
    decltype(&g_app_info_get_display_name) displayName = nullptr;
    decltype(&g_app_info_launch_uris) launchUris = nullptr;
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
        const bool found =
            FindFunction(handle, "g_file_new_for_path", library.newFileForPath) &&
            FindFunction(handle, "g_file_get_uri", library.fileUri) &&
            FindFunction(handle, "g_app_info_get_default_for_type", library.defaultForType) &&
            FindFunction(handle, "g_app_info_get_display_name", library.displayName) &&
            FindFunction(handle, "g_app_info_launch_uris", library.launchUris) &&
            FindFunction(handle, "g_app_info_launch_default_for_uri",
                         library.launchDefaultForUri) &&
            FindFunction(handle, "g_error_free", library.freeError) &&
            FindFunction(handle, "g_free", library.free) &&
            FindFunction(handle, "g_object_unref", library.unref);
        return found ? &library : nullptr;
    }
};

// The file's URI, which every application for ZIP archives takes.
std::string UriOf(const Library& gio, const std::string& path) {
    GFile* file = gio.newFileForPath(path.c_str());
    char* uri = gio.fileUri(file);
    std::string result = uri;
    gio.free(uri);
    gio.unref(file);
    return result;
}

} // namespace

ProgramStart OpenInZipApplication(const std::string& path) {
    const Library* gio = Library::Loaded();
    if (gio == nullptr) {
        return {ProgramStart::Outcome::NotFound,
                "The desktop's file associations (GIO) are not installed"};
    }
    GAppInfo* application = gio->defaultForType("application/zip", FALSE);
    if (application == nullptr) {
        return {ProgramStart::Outcome::NotFound,
                "The desktop has no program set to open ZIP files"};
    }
    std::string uri = UriOf(*gio, path);
    GList uris{uri.data(), nullptr, nullptr};
    GError* error = nullptr;
    const bool started = gio->launchUris(application, &uris, nullptr, &error) != FALSE;
    ProgramStart outcome{ProgramStart::Outcome::Started, {}};
    if (!started) {
        const char* name = gio->displayName(application);
        outcome = {ProgramStart::Outcome::NotStarted,
                   std::string("The desktop's program for ZIP files") +
                       (name != nullptr ? std::string(", ") + name + "," : std::string()) +
                       " could not be started"};
    }
    if (error != nullptr) {
        gio->freeError(error);
    }
    gio->unref(application);
    return outcome;
}

bool OpenInBrowser(const std::string& address) {
    const Library* gio = Library::Loaded();
    if (gio == nullptr) {
        return false;
    }
    GError* error = nullptr;
    const bool started = gio->launchDefaultForUri(address.c_str(), nullptr, &error) != FALSE;
    if (error != nullptr) {
        gio->freeError(error);
    }
    return started;
}
