#pragma once

#include "catalogue/zip_log.h"

class Catalogue;
class DesktopRuntime;
class FileSystem;

// The zip log as the window runs it: each step's outcome is shown in the
// words ZipLogMessages gives it, and Close asks before it loses a change.
class ZipLogWindow {
public:
    ZipLogWindow(Catalogue& catalogue, FileSystem& files, DesktopRuntime& runtime);

    // As ZipLog's, having shown what each told.
    bool LoadZipLog();
    bool SaveZipLog();
    bool ReadAgainIfChangedOutside();

    // Whether the program may end now: the list shows nothing that the file
    // lacks, or the save tried once more has failed and the user chose to
    // close all the same.
    bool MayEndProgram();

private:
    // Shows what the outcome tells, and hands it on.
    template <typename Outcome> Outcome Shown(Outcome outcome);

    ZipLog zipLog_;
    DesktopRuntime& runtime_;
};
