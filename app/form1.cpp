#include "app/form1.h"

#include "app/form1_window.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

Form1::Form1(DesktopRuntime& runtime, FileSystem& files)
    : runtime_(runtime), files_(files), zipLog_(catalogue_, files, runtime),
      entryCommands_(catalogue_, runtime), archiveOpener_(catalogue_, runtime, files),
      webLink_(runtime) {}

EventTable Form1::Events() {
    namespace name = Form1Names;
    const auto handle = [this](void (Form1::*handler)()) {
        return [this, handler] { Handle(handler); };
    };
    return {
        {name::Form1, WindowEvent::Load, handle(&Form1::Form_Load)},
        {name::Form1, WindowEvent::CloseRequest, handle(&Form1::Form_QueryUnload)},
        {name::Command1, WindowEvent::Click, handle(&Form1::Command1_Click)},
        {name::Command2, WindowEvent::Click, handle(&Form1::Command2_Click)},
        {name::Command3, WindowEvent::Click, handle(&Form1::Command3_Click)},
        {name::Command4, WindowEvent::Click, handle(&Form1::Command4_Click)},
        {name::List1, WindowEvent::DoubleClick, handle(&Form1::List1_DblClick)},
        {name::Form1, WindowEvent::PointerMove, handle(&Form1::Form_MouseMove)},
        {name::List1, WindowEvent::PointerMove, handle(&Form1::List1_MouseMove)},
        {name::Picture1, WindowEvent::PointerMove, handle(&Form1::Picture1_MouseMove)},
        {name::Picture1, WindowEvent::Click, handle(&Form1::Picture1_Click)},
        {name::Form1, WindowEvent::Activate, handle(&Form1::Form_Activate)},
        {name::Form1, WindowEvent::FileChange, handle(&Form1::Form_FileChange)},
        {name::Form1, WindowEvent::FilesDropped, handle(&Form1::Form_OLEDragDrop)},
    };
}

// A prompt or a box runs the desktop's events while it is open, so a handler
// may start inside another: what changed outside then waits until the
// outer one ends, and never changes the list under a question about it.
void Form1::Handle(void (Form1::*handler)()) {
    ++handlersRunning_;
    (this->*handler)();
    if (--handlersRunning_ == 0 && std::exchange(changesOutsideDue_, false)) {
        ShowChangesMadeOutside();
    }
}

void Form1::Form_Load() {
    const bool read = zipLog_.LoadZipLog();
    archiveOpener_.NoteProgramLine();
    if (read) {
        List1_Reshow();
    }
    runtime_.WatchFile(Catalogue::FileName);
}

// Each change starts from the list as the file has it now: a folder on a
// network may send no notice of another machine's save.
void Form1::Command1_Click() {
    ShowChangesMadeOutside();
    if (entryCommands_.Add()) {
        List1_Reshow();
    }
}

void Form1::Command2_Click() {
    ShowChangesMadeOutside();
    if (entryCommands_.Delete()) {
        List1_Reshow();
    }
}

void Form1::Command3_Click() {
    ShowChangesMadeOutside();
    if (entryCommands_.Edit()) {
        List1_Reshow();
    }
}

// Every change was written by the refresh that followed it, unless that
// save failed: then it is tried once more, and a change the file still
// lacks is lost only when the user says so.
void Form1::Command4_Click() {
    if (zipLog_.MayEndProgram()) {
        ended_ = true;
        runtime_.EndProgram();
    }
}

void Form1::Form_QueryUnload() {
    Command4_Click();
}

void Form1::List1_DblClick() {
    archiveOpener_.OpenSelected();
}

void Form1::Form_MouseMove() {
    webLink_.ShowTitle();
}

void Form1::List1_MouseMove() {
    webLink_.ShowTitle();
}

void Form1::Picture1_MouseMove() {
    webLink_.ShowHint();
}

void Form1::Picture1_Click() {
    webLink_.Follow();
}

void Form1::Form_Activate() {
    ShowChangesMadeOutside();
}

void Form1::Form_FileChange() {
    ShowChangesMadeOutside();
}

// What another Tarnwell or an editor saved shows in the list, with the same
// entry still selected when it is there: among equal entries, the one of the
// same place in their order (the second of two, say), so that a Delete right
// after takes the entry the user chose and not its twin.
void Form1::ShowChangesMadeOutside() {
    if (handlersRunning_ > 1) {
        changesOutsideDue_ = true;
        return;
    }
    const std::optional<int> slot = catalogue_.ZipEntries.SlotForRow(runtime_.SelectedListRow());
    const std::optional<ZipEntry> selected =
        slot ? std::optional<ZipEntry>(catalogue_.ZipEntries[*slot]) : std::nullopt;
    int twinsBefore = 0; // equal entries in the slots before it
    for (int before = 0; slot && before < *slot; ++before) {
        twinsBefore += catalogue_.ZipEntries[before] == *selected ? 1 : 0;
    }
    if (ended_ || !zipLog_.ReadAgainIfChangedOutside()) {
        return;
    }
    archiveOpener_.NoteProgramLine();
    ShowEntries();
    int row = 0;
    catalogue_.ZipEntries.ForEachEntry([&](const ZipEntry& entry) {
        if (selected && entry == *selected && twinsBefore-- == 0) {
            runtime_.SelectListRow(row);
        }
        ++row;
    });
}

// One Add after another, each as if its path had been typed into the
// first prompt; a cancelled one goes on to the next file. Only files are
// taken: a folder (or a device, or a file gone since the drop) is passed
// over, as its path would only end in "File doesn't exist!" later.
void Form1::Form_OLEDragDrop() {
    ShowChangesMadeOutside();
    for (const std::string& path : runtime_.DroppedFiles()) {
        if (files_.Check(path).kind == FileCheck::Kind::File && entryCommands_.AddDropped(path)) {
            List1_Reshow();
        }
    }
}

void Form1::List1_Reshow() {
    ShowEntries();
    const bool tookInOutsideChange = zipLog_.SaveZipLog();
    runtime_.CatalogueSaved();
    if (tookInOutsideChange) {
        archiveOpener_.NoteProgramLine();
        ShowEntries(); // with what was saved elsewhere meanwhile
    }
}

void Form1::ShowEntries() {
    std::vector<std::string> rows;
    catalogue_.ZipEntries.ForEachEntry(
        [&](const ZipEntry& entry) { rows.push_back(entry.ZipName); });
    runtime_.ShowListRows(rows);
}
