#include "platform/gio/default_application.h"

#include "platform/posix/library_function.h"
#include "platform/posix/program_launch.h"

#include <cctype>
#include <gio/gio.h>
#include <optional>
#include <vector>

namespace {

// GIO is loaded the first time something is opened, not at start: the
// window has no use for it before, and loading it costs start-up time and
// memory. Its own header gives each function its type.
struct Library {
    decltype(&g_file_new_for_path) newFileForPath = nullptr;
    decltype(&g_file_get_uri) fileUri = nullptr;
    decltype(&g_file_get_path) filePath = nullptr;
    decltype(&g_app_info_get_default_for_type) defaultForType = nullptr;
    decltype(&g_app_info_get_display_name) displayName = nullptr;
    decltype(&g_app_info_get_commandline) commandLine = nullptr;
    decltype(&g_shell_parse_argv) parseCommandLine = nullptr;
    decltype(&g_strfreev) freeStrings = nullptr;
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
            FindFunction(handle, "g_file_get_path", library.filePath) &&
            FindFunction(handle, "g_app_info_get_default_for_type", library.defaultForType) &&
            FindFunction(handle, "g_app_info_get_display_name", library.displayName) &&
            FindFunction(handle, "g_app_info_get_commandline", library.commandLine) &&
            FindFunction(handle, "g_shell_parse_argv", library.parseCommandLine) &&
            FindFunction(handle, "g_strfreev", library.freeStrings) &&
            FindFunction(handle, "g_app_info_launch_default_for_uri",
                         library.launchDefaultForUri) &&
            FindFunction(handle, "g_error_free", library.freeError) &&
            FindFunction(handle, "g_free", library.free) &&
            FindFunction(handle, "g_object_unref", library.unref);
        return found ? &library : nullptr;
    }
};

// The file's URI, or with asURI false its absolute path, as GIO gives them
// to an application: a path from the current folder that begins with "-"
// could be read as an option.
std::string NameOf(const Library& gio, const std::string& path, bool asUri) {
    GFile* file = gio.newFileForPath(path.c_str());
    char* name = asUri ? gio.fileUri(file) : gio.filePath(file);
    std::string result = name != nullptr ? name : path;
    gio.free(name);
    gio.unref(file);
    return result;
}

// The program and arguments that the application's desktop entry gives for
// opening the file, with its field codes filled in as the desktop entry
// format says: %f and %F the absolute path, %u and %U its URI, %c the name, %% a
// percent sign, and every other one dropped. With none for the file, its
// path comes last.
std::optional<std::vector<std::string>> CommandOf(const Library& gio, GAppInfo* application,
                                                  const std::string& path,
                                                  const std::string& name) {
    const char* line = gio.commandLine(application);
    gchar** parsed = nullptr;
    if (line == nullptr || gio.parseCommandLine(line, nullptr, &parsed, nullptr) == FALSE) {
        return std::nullopt;
    }
    const std::string uri = NameOf(gio, path, true);
    const std::string absolute = NameOf(gio, path, false);
    std::vector<std::string> words;
    bool fileGiven = false;
    for (gchar** word = parsed; *word != nullptr; ++word) {
        const std::string written = *word;
        std::string filled;
        for (std::size_t at = 0; at < written.size(); ++at) {
            if (written[at] != '%' || at + 1 == written.size()) {
                filled += written[at];
                continue;
            }
            const char code = written[++at];
            fileGiven = fileGiven || code == 'f' || code == 'F' || code == 'u' || code == 'U';
            filled += code == 'f' || code == 'F'   ? absolute
                      : code == 'u' || code == 'U' ? uri
                      : code == 'c'                ? name
                      : code == '%'                ? "%"
                                                   : "";
        }
        // A word that was a field code alone and stands for nothing goes.
        if (!filled.empty() || written.empty()) {
            words.push_back(filled);
        }
    }
    gio.freeStrings(parsed);
    if (!fileGiven) {
        words.push_back(absolute);
    }
    return words;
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
    const char* name = gio->displayName(application);
    const std::string named = name != nullptr ? std::string(", ") + name + "," : std::string();
    const std::optional<std::vector<std::string>> words =
        CommandOf(*gio, application, path, name != nullptr ? name : "");
    gio->unref(application);
    ProgramStart start{ProgramStart::Outcome::NotStarted, "its command line cannot be read"};
    if (words && !words->empty()) {
        start = StartProgram(words->front(), {words->begin() + 1, words->end()});
    }
    if (start.outcome == ProgramStart::Outcome::Started) {
        return start;
    }
    std::string reason = start.problem;
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    return {ProgramStart::Outcome::NotStarted,
            "The desktop's program for ZIP files" + named + " could not be started: " + reason};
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
