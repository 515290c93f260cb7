#pragma once

#include <optional>
#include <string>
#include <vector>

// The user's own record of line 1 values: those the user agreed to start,
// each for one catalogue, and those read from a file someone else could
// have written, for any catalogue. Kept as text, one value a line, oldest
// first; when a kind is full (in entries or in bytes), its oldest go.
class LineOneRecord {
public:
    static constexpr const char* Name = "line-1-answers";
    static constexpr std::size_t MostAgreed = 1000;
    static constexpr std::size_t MostForeign = 4000;
    // Of either kind's values together; a line 1 may be 64 KiB.
    static constexpr std::size_t MostBytes = 4 * 1024 * 1024;

    // The record held in bytes; none when they are not such a record.
    static std::optional<LineOneRecord> Parse(const std::string& bytes);
    std::string Text() const;

    bool IsAgreed(const std::string& catalogue, const std::string& value) const;
    bool IsForeign(const std::string& value) const;
    // Each true when the record changed.
    bool Agree(const std::string& catalogue, const std::string& value);
    bool NoteForeign(const std::string& value);

    struct Agreed {
        std::string catalogue, value;
        bool operator==(const Agreed&) const = default;
    };

private:
    std::vector<Agreed> agreed_;
    std::vector<std::string> foreign_;
    std::size_t agreedBytes_ = 0;
    std::size_t foreignBytes_ = 0;
};
