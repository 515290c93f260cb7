#pragma once

#include "platform/event_table.h"
#include "platform/window_description.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Whether this start may open a window on a catalogue.
enum class CatalogueClaim {
    Granted,              // no other window of this user shows it: go on
    HandedOver,           // one does, and was brought to the front instead
    Unanswered,           // one does, but it did not answer
    OpenOnAnotherDisplay, // one does, on a display other than this start's
};

// How long a watched file must stay unchanged before its change is told:
// long enough for a save's few steps to be one change, short enough to show
// it at once.
inline constexpr unsigned FileChangeSettleMilliseconds = 200;

// What became of starting a program.
struct ProgramStart {
    enum class Outcome {
        Started,
        NotFound,   // nothing by that name: another way may serve without a word
        NotStarted, // it is there but did not start, or was refused: the user is told
    };
    Outcome outcome = Outcome::NotFound;
    std::string problem; // why not, in plain words, with no full stop
};

// A record of the user's own, as its folder holds it.
struct UserRecord {
    enum class State {
        Absent,   // none was written yet
        Read,     // bytes holds it
        Unusable, // it, or its folder, cannot be read or is not the user's alone
    };
    State state = State::Absent;
    std::string bytes;
    std::string problem; // when Unusable, in plain words
};

// The desktop services the program uses. Texts are bytes, read as UTF-8
// where they are valid UTF-8 and as Windows-1252 otherwise; a runtime
// converts only at its own edge and hands back unchanged any bytes the user
// did not retype.
class DesktopRuntime {
public:
    DesktopRuntime() = default;
    virtual ~DesktopRuntime() = default;
    // The one desktop of a program, whose window its handlers point into.
    DesktopRuntime(const DesktopRuntime&) = delete;
    DesktopRuntime& operator=(const DesktopRuntime&) = delete;

    // The title of every message box and question shown from now on.
    virtual void SetApplicationTitle(const std::string& title) = 0;

    // Makes this start the only window of this user on the catalogue kept in
    // the named file: the same file reached by any name (links, "..", another
    // folder) is the same catalogue. The claim, named after the application,
    // lasts as long as the program and ends with it, however it ends. When
    // another start holds it, that one is asked to bring its window to the
    // front.
    virtual CatalogueClaim ClaimCatalogue(const std::string& application,
                                          const std::string& fileName) = 0;

    // Told after each save of the catalogue, which may have put a new file
    // in place of the old: the claim follows the catalogue to it.
    virtual void CatalogueSaved() = 0;

    // Builds the window, calls its Load handler, shows it and delivers events
    // until the program ends. Returns the process exit code.
    virtual int Run(const WindowDescription& window, const EventTable& events) = 0;

    // A modal text prompt. Returns the accepted text, or "" when cancelled.
    virtual std::string PromptText(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) = 0;

    // A modal prompt for a file's path: as PromptText, except that what
    // this desktop's file names cannot hold around a typed path is dropped.
    virtual std::string PromptPath(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
        return PromptText(prompt, title, defaultText);
    }

    // A modal box with the text, an OK button only and the application title.
    virtual void ShowMessage(const std::string& text) = 0;

    // A modal box with the question, the application title and two buttons,
    // Yes and No. No is the one pressed by Enter at first, and closing the
    // box answers No too. True when the answer is Yes.
    virtual bool AskYesOrNo(const std::string& question) = 0;

    // Starts the program that a line 1 names, without a shell and without
    // waiting for it. A line that names an existing file, spaces and all, is
    // that program; any other is a program followed by options of its own,
    // split as this desktop splits a command line. The argument comes after
    // them as exactly one more argument, as it stands, except that one which
    // begins with "-" is given as a name in the current folder ("./-x"), so
    // that it is never read as an option.
    virtual ProgramStart LaunchProgram(const std::string& programLine,
                                       const std::string& argument) = 0;

    // Opens an existing file with the program the desktop has for ZIP
    // archives, whatever its own name says: the file itself is never run.
    virtual ProgramStart OpenAsZipArchive(const std::string& path) = 0;

    // A record kept for the user alone, in the user's own state folder
    // ("$XDG_STATE_HOME/tarnwell", else "~/.local/state/tarnwell";
    // "%LOCALAPPDATA%\Tarnwell" on Windows), which only the user may
    // write. A write replaces it whole or not at all, even if the machine
    // stops; it returns why it failed, in plain words.
    virtual UserRecord ReadUserRecord(const std::string& name) = 0;
    virtual std::optional<std::string> WriteUserRecord(const std::string& name,
                                                       const std::string& bytes) = 0;

    // Opens a web address in the desktop's browser. True when it started.
    virtual bool OpenWebAddress(const std::string& address) = 0;

    virtual void SetCaption(const std::string& caption) = 0;

    // The window's list box, rebuilt whole with these rows in this order and
    // none selected: drawn once, and with the row at its top still there
    // when the list has as many rows.
    virtual void ShowListRows(const std::vector<std::string>& rows) = 0;
    virtual int SelectedListRow() const = 0; // -1 when no row is selected
    // Selects the row as a click on it does.
    virtual void SelectListRow(int row) = 0;

    // From now on the window's FileChange event follows each change of the
    // named file, one replaced by a rename included: FileChangeSettleMilliseconds
    // after the last of a burst of changes, and only while the program runs.
    virtual void WatchFile(const std::string& name) = 0;

    // While a FilesDropped handler runs: the paths of the files dropped, as
    // the system names them, in the order they came.
    virtual std::vector<std::string> DroppedFiles() const = 0;

    // Ends the program at once: the window goes and no further handler runs.
    virtual void EndProgram() = 0;
};

// The runtime this build of the program runs on. Ends the program with one
// line and status 1 when there is no display to show its window on.
std::unique_ptr<DesktopRuntime> CreateDesktopRuntime(int& argc, char** argv);

// Before any runtime exists: gives whoever started the program a text, as the
// desktop's command-line programs do; isFault for what went wrong.
void ShowStartText(const std::string& applicationTitle, const std::string& text, bool isFault);
