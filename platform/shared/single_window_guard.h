#pragma once

#include "platform/desktop_runtime.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the start that holds a name of a catalogue answers a later start.
enum class HolderReply {
    BroughtToFront,   // its window is at the front now: the later start ends
    OnAnotherDisplay, // it shows the catalogue on a display other than the later start's
    NotThisCatalogue, // it no longer shows the catalogue of that name (a file's number used again)
    NoWindow,         // it has no window to bring, or did not answer in time
};

// How a desktop holds one name of a catalogue for as long as the program
// runs, and asks the start of this user's that holds it; the system lets go
// of the name when the program ends, however it ends, and so does the
// desktop when its names go.
class CatalogueNames {
public:
    enum class Hold {
        Held,           // this start holds it now
        HeldByThisUser, // a start of this user's holds it: ask it
        NoGuard,        // no guard to be had under this name: the window opens unguarded
    };
    CatalogueNames() = default;
    virtual ~CatalogueNames() = default;
    CatalogueNames(const CatalogueNames&) = delete;
    CatalogueNames& operator=(const CatalogueNames&) = delete;

    virtual Hold TryToHold(const std::string& key) = 0;
    virtual void LetGo(const std::string& key) = 0;
    // What the holder of the name answers; none when no one listens under
    // it yet (its holder is still starting) or any more (it is ending).
    virtual std::optional<HolderReply> AskHolder(const std::string& key) = 0;
};

// One window per catalogue, the same on every desktop: which later start is
// handed over, told, or let through, and how the names follow the
// catalogue. The desktop's CatalogueNames only carry it.
class SingleWindowGuard {
public:
    // How long a start waits for the holder of its catalogue to listen, and
    // then for its answer.
    static constexpr std::chrono::milliseconds AnswerWithin{1000};

    // keys gives the names of the catalogue as it is now, most certain
    // first, the last being the one of its file's name; bringToFront is
    // called in the first start, for each later one, and tells whether
    // there was a window to bring.
    SingleWindowGuard(CatalogueNames& names, std::function<std::vector<std::string>()> keys,
                      std::function<bool()> bringToFront);
    SingleWindowGuard(const SingleWindowGuard&) = delete;
    SingleWindowGuard& operator=(const SingleWindowGuard&) = delete;

    CatalogueClaim Claim();

    // Holds the names the catalogue has now, and no longer those it had;
    // for after a save, which puts a new file in place, once a claim was
    // granted.
    void FollowCatalogue();

    // What this start, the holder, answers a later start that asked under
    // key, from a display that is the same as this one's or not.
    HolderReply ReplyTo(const std::string& key, bool sameDisplay) const;

private:
    void LetGoOfAll();

    CatalogueNames& names_;
    std::function<std::vector<std::string>()> keys_;
    std::function<bool()> bringToFront_;
    std::vector<std::string> held_;
    bool granted_ = false;
};
