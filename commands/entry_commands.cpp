#include "commands/entry_commands.h"

#include "catalogue/zip_log_format.h"
#include "platform/desktop_runtime.h"

#include <utility>

namespace {

constexpr const char* PromptTitle = "ZIP File Entry";

} // namespace

EntryCommands::EntryCommands(ZipEntryTable& entries, DesktopRuntime& runtime,
                             std::function<void()> reshow)
    : entries_(entries), runtime_(runtime), reshow_(std::move(reshow)) {}

void EntryCommands::Add() {
    const std::string path = runtime_.PromptText("Enter new zip file path", PromptTitle, "");
    if (path.empty() || RefuseLineBreak(path)) {
        return;
    }
    const std::string name = runtime_.PromptText("Enter a name for this zip file", PromptTitle, "");
    if (name.empty() || RefuseLineBreak(name)) {
        return;
    }
    const int slot = entries_.FindFreeSlot();
    if (slot == ZipEntryTable::OverflowSlot) {
        runtime_.ShowMessage("Out of zip file room!");
        return;
    }
    entries_[slot] = {name, path};
    reshow_();
}

void EntryCommands::Delete() {
    const std::optional<int> slot = entries_.SlotForRow(runtime_.SelectedListRow());
    if (!slot) {
        return;
    }
    entries_[*slot] = {};
    reshow_();
}

void EntryCommands::Edit() {
    const std::optional<int> slot = entries_.SlotForRow(runtime_.SelectedListRow());
    if (!slot) {
        return;
    }
    const ZipEntry& entry = entries_[*slot];
    const std::string path = runtime_.PromptText("Enter zip file path", PromptTitle, entry.ZipPath);
    const std::string name =
        runtime_.PromptText("Enter a name for the zip file", PromptTitle, entry.ZipName);
    if (path.empty() || name.empty() || RefuseLineBreak(path) || RefuseLineBreak(name)) {
        return;
    }
    entries_[*slot] = {name, path};
    reshow_();
}

bool EntryCommands::RefuseLineBreak(const std::string& answer) {
    if (!HoldsLineBreak(answer)) {
        return false;
    }
    runtime_.ShowMessage("A zip file path or name cannot hold a line break.");
    return true;
}
