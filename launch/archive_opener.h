#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

class Catalogue;
class DesktopRuntime;
class FileSystem;
class LineOneRecord;
class ProgramLineTrust;

// Opens the archive of the selected list row in the archive program.
class ArchiveOpener {
public:
    ArchiveOpener(Catalogue& catalogue, DesktopRuntime& runtime, const FileSystem& files);
    ~ArchiveOpener();

    ArchiveOpener(const ArchiveOpener&) = delete;
    ArchiveOpener& operator=(const ArchiveOpener&) = delete;

    // After the catalogue was read, or read again: a line 1 read from a file
    // that someone else could have written is noted in the user's record as
    // such, so that no later file holding it starts it without a question;
    // when the record cannot be written, that holds for this run, and is said.
    void NoteProgramLine();

    void OpenSelected();

private:
    bool IsPresent(const std::string& path) const;
    // Whether line 1 may start, asking the user when the record does not
    // tell.
    bool MayStartProgramLine();
    // mayBeForgotten: the record no longer tells whether the user's own
    // file's value was read from another's.
    bool AskToStart(const ProgramLineTrust& trust, const std::string& catalogue,
                    const std::string& recordProblem, bool mayBeForgotten);
    // The user's record as it stands, its bytes; none when it cannot be
    // read, and then problem says why.
    std::optional<std::string> ReadRecord(std::string& problem) const;
    // Changes the record as change does, and keeps it: why it could not be.
    std::optional<std::string> ChangeRecord(const std::string& bytes,
                                            const std::function<bool(LineOneRecord&)>& change);
    void OpenWithoutProgramLine(const std::string& path);

    Catalogue& catalogue_;
    DesktopRuntime& runtime_;
    const FileSystem& files_;
    // The answers of this run that the record could not keep, and every No:
    // none is asked twice while the program runs.
    std::set<std::string> agreedThisRun_;
    std::set<std::string> declinedThisRun_;
    // Values read from a file someone else could have written that the
    // record could not note: they ask while the program runs.
    std::set<std::string> foreignThisRun_;
};
