/*
 * Declares the class that opens the selected entry's archive, with OpenSelected as its one public
 * action.
 */
#pragma once

#include <string>

class Catalogue;
class DesktopRuntime;
class FileSystem;
class ProgramLineTrust;

// Opens the archive of the selected list row in the archive program.
class ArchiveOpener {
public:
    ArchiveOpener(Catalogue& catalogue, DesktopRuntime& runtime, const FileSystem& files);

    ArchiveOpener(const ArchiveOpener&) = delete;
    ArchiveOpener& operator=(const ArchiveOpener&) = delete;

    void OpenSelected();

private:
    bool IsPresent(const std::string& path) const;
    void OpenWithoutProgramLine(const std::string& path, const ProgramLineTrust& trust);

    // These are references, not owned: all three objects must outlive this one.
    Catalogue& catalogue_;
    DesktopRuntime& runtime_;
    const FileSystem& files_;
    // Kept between calls, so the reason is told once per ArchiveOpener.
    bool toldProgramLineDistrusted_ = false;
};
