#pragma once

#include "catalogue/catalogue.h"
#include "platform/event_table.h"

class DesktopRuntime;

// The main window's behaviour: one handler per event it answers.
class Form1 {
public:
    explicit Form1(DesktopRuntime& runtime);

    // Which of the handlers below answers which event.
    EventTable Events();

    void Command4_Click();

    const Catalogue& CatalogueState() const { return catalogue_; }

private:
    DesktopRuntime& runtime_;
    Catalogue catalogue_;
};
