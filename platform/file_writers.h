#pragma once

#include <string>
#include <vector>

// Who may have written a file besides the user running the program: the
// facts of the file itself, and of its folder, as the system keeps them,
// for the program to judge.
struct FileWriters {
    bool ownerIsThisUser = false; // or the system's own account (root)
    std::string owner;            // the owner's name, as the system gives it
    // Everyone else who may change the file, or put another in its place, in
    // plain words: "every user", "the members of the group "team""...
    std::vector<std::string> others;
    // The owner and group as the system numbers them ("1000:1000"), for a
    // new file put in its place; empty where there is none to give.
    std::string ownerNumbers;
};
