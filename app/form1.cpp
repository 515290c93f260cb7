#include "app/form1.h"

#include "app/form1_window.h"
#include "platform/desktop_runtime.h"

#include <string>
#include <vector>

Form1::Form1(DesktopRuntime& runtime, FileSystem& files)
    : runtime_(runtime), zipLog_(catalogue_, files, runtime), entryCommands_(catalogue_, runtime),
      archiveOpener_(catalogue_, runtime, files), webLink_(runtime) {}

EventTable Form1::Events() {
    namespace name = Form1Names;
    return {
        {name::Form1, WindowEvent::Load, [this] { Form_Load(); }},
        {name::Form1, WindowEvent::CloseRequest, [this] { Form_QueryUnload(); }},
        {name::Command1, WindowEvent::Click, [this] { Command1_Click(); }},
        {name::Command2, WindowEvent::Click, [this] { Command2_Click(); }},
        {name::Command3, WindowEvent::Click, [this] { Command3_Click(); }},
        {name::Command4, WindowEvent::Click, [this] { Command4_Click(); }},
        {name::List1, WindowEvent::DoubleClick, [this] { List1_DblClick(); }},
        {name::Form1, WindowEvent::PointerMove, [this] { Form_MouseMove(); }},
        {name::List1, WindowEvent::PointerMove, [this] { List1_MouseMove(); }},
        {name::Picture1, WindowEvent::PointerMove, [this] { Picture1_MouseMove(); }},
        {name::Picture1, WindowEvent::Click, [this] { Picture1_Click(); }},
        {name::Form1, WindowEvent::FilesDropped, [this] { Form_OLEDragDrop(); }},
    };
}

void Form1::Form_Load() {
    if (zipLog_.LoadZipLog()) {
        List1_Reshow();
    }
}

void Form1::Command1_Click() {
    if (entryCommands_.Add()) {
        List1_Reshow();
    }
}

void Form1::Command2_Click() {
    if (entryCommands_.Delete()) {
        List1_Reshow();
    }
}

void Form1::Command3_Click() {
    if (entryCommands_.Edit()) {
        List1_Reshow();
    }
}

// Every change was written by the refresh that followed it, unless that
// save failed: then it is tried once more, and a change the file still
// lacks is lost only when the user says so.
void Form1::Command4_Click() {
    if (zipLog_.MayEndProgram()) {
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

// One Add after another, each as if its path had been typed into the
// first prompt; a cancelled one goes on to the next file.
void Form1::Form_OLEDragDrop() {
    for (const std::string& path : runtime_.DroppedFiles()) {
        if (entryCommands_.AddDropped(path)) {
            List1_Reshow();
        }
    }
}

void Form1::List1_Reshow() {
    std::vector<std::string> rows;
    catalogue_.ZipEntries.ForEachEntry(
        [&](const ZipEntry& entry) { rows.push_back(entry.ZipName); });
    runtime_.ShowListRows(rows);
    zipLog_.SaveZipLog();
}
