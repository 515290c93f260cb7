#pragma once

#include "catalogue/zip_entry_table.h"

#include <functional>
#include <string>

class DesktopRuntime;

// Add, Delete and Edit: change the table from the user's answers, then hand
// over to the refresh that shows and saves it. An abandoned command changes
// nothing.
class EntryCommands {
public:
    EntryCommands(ZipEntryTable& entries, DesktopRuntime& runtime, std::function<void()> reshow);

    void Add();
    void Delete();
    void Edit();

private:
    // Tells the user when an answer could not be kept in the zip log.
    bool RefuseLineBreak(const std::string& answer);

    ZipEntryTable& entries_;
    DesktopRuntime& runtime_;
    std::function<void()> reshow_;
};
