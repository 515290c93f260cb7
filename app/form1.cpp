#include "app/form1.h"

#include "platform/desktop_runtime.h"

Form1::Form1(DesktopRuntime& runtime) : runtime_(runtime) {}

EventTable Form1::Events() {
    return {
        {"Command4", WindowEvent::Click, [this] { Command4_Click(); }},
    };
}

// Nothing to save: every change was written by the refresh that followed it.
void Form1::Command4_Click() {
    runtime_.EndProgram();
}
