#include "app/form1.h"

#include "catalogue/list_refresh.h"
#include "platform/desktop_runtime.h"

Form1::Form1(DesktopRuntime& runtime, FileSystem& files)
    : runtime_(runtime), zipLog_(files, runtime) {}

EventTable Form1::Events() {
    return {
        {"Form1", WindowEvent::Load, [this] { Form_Load(); }},
        {"Command4", WindowEvent::Click, [this] { Command4_Click(); }},
    };
}

void Form1::Form_Load() {
    if (zipLog_.LoadZipLog(catalogue_)) {
        List1_Reshow();
    }
}

// Nothing to save: every change was written by the refresh that followed it.
void Form1::Command4_Click() {
    runtime_.EndProgram();
}

void Form1::List1_Reshow() {
    ShowEntriesInList(catalogue_.ZipEntries, runtime_);
    zipLog_.SaveZipLog(catalogue_);
}
