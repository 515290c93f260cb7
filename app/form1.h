#pragma once

#include "app/web_link.h"
#include "app/zip_log_window.h"
#include "catalogue/catalogue.h"
#include "commands/entry_commands.h"
#include "launch/archive_opener.h"
#include "platform/event_table.h"

class DesktopRuntime;
class FileSystem;

// The main window's behaviour: one handler per event it answers.
class Form1 {
public:
    Form1(DesktopRuntime& runtime, FileSystem& files);
    // The handlers it hands out hold on to this very object.
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Which of the handlers below answers which event.
    EventTable Events();

    void Form_Load();
    void Command1_Click();   // Add...
    void Command2_Click();   // Delete...
    void Command3_Click();   // Edit...
    void Command4_Click();   // Close
    void Form_QueryUnload(); // the close box
    void List1_DblClick();
    void Form_MouseMove();
    void List1_MouseMove();
    void Picture1_MouseMove();
    void Picture1_Click();
    void Form_Activate();    // the window became the active one
    void Form_FileChange();  // "ziplog.ini" changed, perhaps outside Tarnwell
    void Form_OLEDragDrop(); // files dropped on the window

    // Rebuilds the list whole from the table, one row per entry in slot
    // order and none selected, then saves the table: after every change.
    // What the save took in from another Tarnwell's save shows too.
    void List1_Reshow();

private:
    friend struct Form1Probe; // the tests' view of the table
    // Runs a handler handed out by Events(), noting that one runs.
    void Handle(void (Form1::*handler)());
    void ShowEntries();
    void ShowChangesMadeOutside();

    DesktopRuntime& runtime_;
    FileSystem& files_;
    Catalogue catalogue_;
    ZipLogWindow zipLog_;
    EntryCommands entryCommands_;
    ArchiveOpener archiveOpener_;
    WebLink webLink_;
    int handlersRunning_ = 0;        // more than one: a prompt or a box of another is open
    bool changesOutsideDue_ = false; // to show once that prompt or box has closed
    bool ended_ = false;
};
