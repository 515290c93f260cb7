/*
 * Turns the user's answers into changes of the catalogue's zip entries. Add and AddDropped run the
 * same steps and differ only in the path first shown; Delete and Edit work on the slot behind the
 * selected row and stop when there is none. New values stay in local strings until every check has
 * passed, so a false result means that no entry was touched.
 */
#include "commands/entry_commands.h"

#include "catalogue/catalogue.h"
#include "catalogue/zip_log_format.h"
#include "platform/desktop_runtime.h"

namespace {

constexpr const char* PromptTitle = "ZIP File Entry";

} // namespace

EntryCommands::EntryCommands(Catalogue& catalogue, DesktopRuntime& runtime)
    : catalogue_(catalogue), runtime_(runtime) {}

bool EntryCommands::Add() {
    return AddWithPathShown("");
}

bool EntryCommands::AddDropped(const std::string& path) {
    return AddWithPathShown(path);
}

// Every rule of Add holds for the answer, however the path came into the
// prompt: the user confirms it, or changes or clears it.
bool EntryCommands::AddWithPathShown(const std::string& shownPath) {
    const std::string path = runtime_.PromptPath("Enter new zip file path", PromptTitle, shownPath);
    // An empty answer, cancelled or cleared, ends the command without a message and before the
    // name is asked for.
    if (path.empty() || RefuseUnkeepable(path)) {
        return false;
    }
    const std::string name = runtime_.PromptText("Enter a name for this zip file", PromptTitle, "");
    if (name.empty() || RefuseUnkeepable(name)) {
        return false;
    }
    const int slot = catalogue_.ZipEntries.FindFreeSlot();
    // OverflowSlot is the answer when no slot is free, and must not be written to as an entry.
    if (slot == ZipEntryTable::OverflowSlot) {
        runtime_.ShowMessage("Out of zip file room!");
        return false;
    }
    catalogue_.ZipEntries[slot] = {name, path};
    return true;
}

bool EntryCommands::Delete() {
    const std::optional<int> slot = catalogue_.ZipEntries.SlotForRow(runtime_.SelectedListRow());
    if (!slot) {
        return false;
    }
    catalogue_.ZipEntries[*slot] = {};
    return true;
}

bool EntryCommands::Edit() {
    const std::optional<int> slot = catalogue_.ZipEntries.SlotForRow(runtime_.SelectedListRow());
    if (!slot) {
        return false;
    }
    const ZipEntry& entry = catalogue_.ZipEntries[*slot];
    const std::string path = runtime_.PromptPath("Enter zip file path", PromptTitle, entry.ZipPath);
    const std::string name =
        runtime_.PromptText("Enter a name for the zip file", PromptTitle, entry.ZipName);
    // Both prompts have been shown before either answer is checked, unlike in Add. The checks stop
    // at the first that fails, so the user sees one refusal at most, the path's before the name's.
    if (path.empty() || name.empty() || RefuseUnkeepable(path) || RefuseUnkeepable(name)) {
        return false;
    }
    catalogue_.ZipEntries[*slot] = {name, path};
    return true;
}

bool EntryCommands::RefuseUnkeepable(const std::string& answer) {
    if (HoldsLineBreak(answer)) {
        runtime_.ShowMessage("A zip file path or name cannot hold a line break.");
        return true;
    }
    if (IsTooLong(answer)) {
        runtime_.ShowMessage("A zip file path or name cannot be longer than " +
                             std::to_string(LongestValue) + " bytes.");
        return true;
    }
    return false;
}
