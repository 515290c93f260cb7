#include "app/form1.h"

#include "catalogue/list_refresh.h"
#include "platform/desktop_runtime.h"

Form1::Form1(DesktopRuntime& runtime, FileSystem& files)
    : runtime_(runtime), zipLog_(files, runtime),
      entryCommands_(catalogue_.ZipEntries, runtime, [this] { List1_Reshow(); }),
      archiveOpener_(catalogue_, runtime, files), webLink_(runtime) {}

EventTable Form1::Events() {
    return {
        {"Form1", WindowEvent::Load, [this] { Form_Load(); }},
        {"Command1", WindowEvent::Click, [this] { Command1_Click(); }},
        {"Command2", WindowEvent::Click, [this] { Command2_Click(); }},
        {"Command3", WindowEvent::Click, [this] { Command3_Click(); }},
        {"Command4", WindowEvent::Click, [this] { Command4_Click(); }},
        {"List1", WindowEvent::DoubleClick, [this] { List1_DblClick(); }},
        {"Form1", WindowEvent::PointerMove, [this] { Form_MouseMove(); }},
        {"List1", WindowEvent::PointerMove, [this] { List1_MouseMove(); }},
        {"Picture1", WindowEvent::PointerMove, [this] { Picture1_MouseMove(); }},
        {"Picture1", WindowEvent::Click, [this] { Picture1_Click(); }},
    };
}

void Form1::Form_Load() {
    if (zipLog_.LoadZipLog(catalogue_)) {
        List1_Reshow();
    }
}

void Form1::Command1_Click() {
    entryCommands_.Add();
}

void Form1::Command2_Click() {
    entryCommands_.Delete();
}

void Form1::Command3_Click() {
    entryCommands_.Edit();
}

// Nothing to save: every change was written by the refresh that followed it.
void Form1::Command4_Click() {
    runtime_.EndProgram();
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

void Form1::List1_Reshow() {
    ShowEntriesInList(catalogue_.ZipEntries, runtime_);
    zipLog_.SaveZipLog(catalogue_);
}
