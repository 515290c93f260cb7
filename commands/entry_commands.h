#pragma once

#include <string>

class Catalogue;
class DesktopRuntime;

// Add, Delete and Edit: change the catalogue's entries from the user's
// answers. Each says whether it changed them, so that its caller shows and
// saves the change; an abandoned command changes nothing.
class EntryCommands {
public:
    EntryCommands(Catalogue& catalogue, DesktopRuntime& runtime);
    EntryCommands(const EntryCommands&) = delete;
    EntryCommands& operator=(const EntryCommands&) = delete;

    bool Add();
    // Add, with the path of a file dropped on the window in its first
    // prompt, as if the user had typed it there.
    bool AddDropped(const std::string& path);
    bool Delete();
    bool Edit();

private:
    bool AddWithPathShown(const std::string& path);
    // Tells the user when an answer could not be kept in the zip log: one
    // with a line break, or one longer than a line of it can be.
    bool RefuseUnkeepable(const std::string& answer);

    Catalogue& catalogue_;
    DesktopRuntime& runtime_;
};
