#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/zip_log.h"
#include "platform/event_table.h"

class DesktopRuntime;
class FileSystem;

// The main window's behaviour: one handler per event it answers.
class Form1 {
public:
    Form1(DesktopRuntime& runtime, FileSystem& files);

    // Which of the handlers below answers which event.
    EventTable Events();

    void Form_Load();
    void Command4_Click();

    // Shows the table in the list, then saves it.
    void List1_Reshow();

    const Catalogue& CatalogueState() const { return catalogue_; }

private:
    DesktopRuntime& runtime_;
    Catalogue catalogue_;
    ZipLog zipLog_;
};
