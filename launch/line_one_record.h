#pragma once

#include <deque>
#include <optional>
#include <string>
#include <unordered_set>

// The user's own record of line 1 values: those the user agreed to start,
// each for one catalogue, and those read from a file someone else could
// have written, for any catalogue. Kept as text, one value a line, oldest
// first; when a kind is full (in entries or in bytes), its oldest go. Once
// a foreign value has gone, the record says so for good: any value may then
// have been among those forgotten.
class LineOneRecord {
public:
    static constexpr const char* Name = "line-1-answers";
    static constexpr std::size_t MostAgreed = 1000;
    static constexpr std::size_t MostForeign = 4000;
    // Of either kind's values together; a line 1 may be 64 KiB.
    static constexpr std::size_t MostBytes = 4 * 1024 * 1024;

    // The record held in bytes; none when they are not such a record.
    static std::optional<LineOneRecord> Parse(const std::string& bytes);

    // What the record held in bytes says of a value, without keeping it:
    // all a double-click needs to know. None when they are not a record.
    struct Findings {
        bool agreed = false; // for the catalogue
        bool foreign = false;
        bool foreignForgotten = false; // some foreign value was dropped
    };
    static std::optional<Findings> Find(const std::string& bytes, const std::string& catalogue,
                                        const std::string& value);
    std::string Text() const;

    bool IsAgreed(const std::string& catalogue, const std::string& value) const;
    bool IsForeign(const std::string& value) const;
    bool ForeignForgotten() const { return foreign_.Forgotten(); }
    // Each true when the record changed.
    bool Agree(const std::string& catalogue, const std::string& value);
    bool NoteForeign(const std::string& value);

private:
    // Entries of one kind, each as the record's line writes it, oldest
    // first, and found without a search through them.
    class Kind {
    public:
        explicit Kind(std::size_t most) : most_(most) {}
        bool Contains(const std::string& entry) const { return present_.count(entry) != 0; }
        bool Add(std::string entry);
        const std::deque<std::string>& Entries() const { return entries_; }
        // Whether an entry was ever dropped to make room.
        bool Forgotten() const { return forgotten_; }
        void MarkForgotten() { forgotten_ = true; }

    private:
        std::size_t most_;
        std::deque<std::string> entries_;
        std::unordered_set<std::string> present_;
        std::size_t bytes_ = 0;
        bool forgotten_ = false;
    };

    Kind agreed_{MostAgreed};
    Kind foreign_{MostForeign};
};
