#pragma once

#include <cstddef>
#include <string>

struct ZipLogReading;

// Everything the zip log tells the user, in one place to read and review.
// A "reason" is a clause that goes inside another text; a "message" is a
// whole box.
namespace ZipLogMessages {

// A name or a value in double quotes, as every message shows one, so that a
// space at either end can be seen. Each control character is written out
// (\n, \t, \x1b), and so are the characters that break a line or turn the
// direction of text (\u2028, \u202e), so that no name can add lines or
// words to a message. One longer than ShownWhole bytes is cut where no
// UTF-8 character is split, and its length follows: "abc..." (70000 bytes).
inline constexpr std::size_t ShownWhole = 1000;
std::string Quoted(const std::string& text);

// At start, a file that cannot be read or is no catalogue: the list starts
// empty and the file is left alone.
std::string NotReadAtStart(const std::string& problem);
std::string NotReadAtStartReason();
std::string OverlongLine();
std::string EmptyFileOfAnother(const std::string& owner);
std::string EmptyFileOfAnotherReason();

// The catalogue read is a file of another user's, who may change it too.
std::string AnotherUsersFile(const std::string& owner);
std::string NotACatalogueReason();

// At start, a write over the file that a Tarnwell never finished (it was
// killed, or the machine stopped): the file put back from its copy, or why
// it could not be.
std::string UnfinishedWritePutBack(const std::string& copyName, const std::string& currentName);
std::string UnfinishedWriteNotPutBack(const std::string& copyName, const std::string& problem);
std::string UnfinishedWriteNotKept(const std::string& copyName, const std::string& problem);
std::string UnfinishedWriteEnded(const std::string& copyName);

// At start, a read-only file: its entries show, and nothing is saved.
std::string ReadOnly();
std::string ReadOnlyReason();

// At start, a file that the rewrite would change in more than its line ends.
std::string NotAsTarnwellWrites(const ZipLogReading& reading);
std::string KeptBeforeRewrite(const std::string& backupName);
std::string NoBackupBeforeRewrite(const std::string& problem);
std::string NoBackupBeforeRewriteReason();

// A change while the file is left alone, and Close after one.
std::string ChangeNotSaved(const std::string& whyNotSaved);
std::string ChangeNotSavedAtClose(const std::string& whyNotSaved);

// Why a save failed, for the messages below.
std::string CatalogueNotWritable();
std::string NotReadBeforeSave(const std::string& problem);
std::string OutsideChangeNotKept(const std::string& problem);
std::string EveryBackupNameTaken(const std::string& lastName);
std::string BackupSeriesFull(const std::string& firstName, const std::string& lastName);
std::string NoCopyBeforeWritingOver(const std::string& problem);
std::string SavingElsewhere(int waitedSeconds);
std::string KeptAppearing();
// Why the writers' lock could not be had: the file cannot be written, is
// not a file, or the system cannot lock it.
std::string NotLocked(const std::string& problem);

// What a failed save left of the file.
enum class FileLeft {
    AsItWas,
    Absent,      // there is no file (its folder has gone, say)
    NotAFile,    // a folder, a pipe or a device has the name now
    PartWritten, // written over where it is, it may hold part of each list
};

// A save that failed: at start, after a change, and at Close. alsoTold
// follows the text as it stands.
std::string NotRewrittenAtStart(const std::string& reason, const std::string& alsoTold,
                                FileLeft left);
std::string NotSaved(const std::string& reason, const std::string& alsoTold, FileLeft left);
std::string NotSavedAtClose(const std::string& reason, const std::string& alsoTold, FileLeft left);
std::string CloseAnyway(const std::string& notSavedAtClose);

// A save that the system reported as failed, whose file holds the list all
// the same. alsoTold follows the text as it stands.
std::string SavedThoughTold(const std::string& problem);

// A change that stays in the list only, to be saved with the next one.
std::string SavedWithNextChange(const std::string& reason);

// What another program wrote, kept in a backup before the file is replaced.
std::string OutsideChangeKeptAndReplaced(const std::string& backupName);
// A reload that drops entries this window added or edited, after it kept
// the list that showed them.
std::string ListKeptBeforeReload(std::size_t droppedEntries, const std::string& backupName);
// After a failed save's own text: the backup was made all the same.
std::string OutsideChangeAlsoKept(const std::string& backupName);
// After a failed save's own text: a write over the file kept a copy first.
std::string EarlierContentKept(const std::string& copyName);

} // namespace ZipLogMessages
