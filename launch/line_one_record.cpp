#include "launch/line_one_record.h"

#include <cstdio>

namespace {

constexpr std::string_view Heading = "# Tarnwell: line 1 values you agreed to, and those read from "
                                     "files others could change. Delete a line to forget it.";
constexpr std::string_view AgreedMark = "agreed";
constexpr std::string_view ForeignMark = "foreign";
// The line that says foreign values were dropped to keep the record small.
constexpr std::string_view ForgottenLine = "forgotten\tforeign";

// Tabs, line ends and the backslash itself are written as escapes, so that
// a value of any bytes stays on its line.
std::string Escaped(const std::string& value) {
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The value an escaped field stands for, or none when it is no such field;
// into may be none when only that is asked.
bool Unescape(std::string_view text, std::string* into) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (c == '\\') {
            if (at + 1 < text.size() && text[at + 1] == '\\') {
                ++at;
            } else if (at + 3 < text.size() && text[at + 1] == 'x' && HexDigit(text[at + 2]) >= 0 &&
                       HexDigit(text[at + 3]) >= 0) {
                c = static_cast<char>(HexDigit(text[at + 2]) * 16 + HexDigit(text[at + 3]));
                at += 3;
            } else {
                return false;
            }
        }
        if (into != nullptr) {
            *into += c;
        }
    }
    return true;
}

// An agreed value's entry: its catalogue and itself, escaped, so that the
// tab between them is the only one.
std::string AgreedEntry(const std::string& catalogue, const std::string& value) {
    return Escaped(catalogue) + "\t" + Escaped(value);
}

// Hands each entry line of the record to take, as its kind and the rest of
// the line: the escaped catalogue and value of an agreed one, the escaped
// value of a foreign one; forgot is called at the line saying foreign values
// were dropped. False when the bytes are not such a record.
template <typename Take, typename Forgot>
bool Scan(std::string_view bytes, const Take& take, const Forgot& forgot) {
    std::size_t start = 0;
    bool headed = false;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            return false; // cut short
        }
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!headed) {
            headed = line == Heading;
            if (!headed) {
                return false;
            }
            continue;
        }
        if (line == ForgottenLine) {
            forgot();
            continue;
        }
        const std::size_t tab = line.find('\t');
        const std::string_view mark = line.substr(0, tab);
        const std::string_view rest = tab == std::string_view::npos ? "" : line.substr(tab + 1);
        const std::size_t second = rest.find('\t');
        const bool agreed = mark == AgreedMark && second != std::string_view::npos &&
                            rest.find('\t', second + 1) == std::string_view::npos &&
                            Unescape(rest.substr(0, second), nullptr) &&
                            Unescape(rest.substr(second + 1), nullptr);
        const bool foreign = mark == ForeignMark && tab != std::string_view::npos &&
                             second == std::string_view::npos && Unescape(rest, nullptr);
        if (!agreed && !foreign) {
            return false;
        }
        take(agreed, rest);
    }
    return headed || bytes.empty();
}

// The entry as this record writes it: each field escaped in one way only.
std::string Normalised(std::string_view entry) {
    std::string value;
    const std::size_t tab = entry.find('\t');
    if (tab == std::string_view::npos) {
        Unescape(entry, &value);
        return Escaped(value);
    }
    std::string catalogue;
    Unescape(entry.substr(0, tab), &catalogue);
    Unescape(entry.substr(tab + 1), &value);
    return AgreedEntry(catalogue, value);
}

} // namespace

bool LineOneRecord::Kind::Add(std::string entry) {
    if (Contains(entry)) {
        return false;
    }
    bytes_ += entry.size();
    present_.insert(entry);
    entries_.push_back(std::move(entry));
    while (entries_.size() > most_ || (bytes_ > MostBytes && entries_.size() > 1)) {
        bytes_ -= entries_.front().size();
        present_.erase(entries_.front());
        entries_.pop_front();
        forgotten_ = true;
    }
    return true;
}

std::optional<LineOneRecord> LineOneRecord::Parse(const std::string& bytes) {
    LineOneRecord record;
    const bool read = Scan(
        bytes,
        [&](bool agreed, std::string_view entry) {
            (agreed ? record.agreed_ : record.foreign_).Add(Normalised(entry));
        },
        [&] { record.foreign_.MarkForgotten(); });
    return read ? std::optional<LineOneRecord>(std::move(record)) : std::nullopt;
}

std::optional<LineOneRecord::Findings> LineOneRecord::Find(const std::string& bytes,
                                                           const std::string& catalogue,
                                                           const std::string& value) {
    const std::string agreedEntry = AgreedEntry(catalogue, value);
    const std::string foreignEntry = Escaped(value);
    Findings found;
    std::size_t foreignLines = 0;
    std::size_t foreignBytes = 0;
    // Compared as Parse keeps them, so that a line written by hand with
    // other escapes counts as the same value.
    const bool read = Scan(
        bytes,
        [&](bool agreed, std::string_view entry) {
            const std::string normalised = Normalised(entry);
            if (agreed) {
                found.agreed = found.agreed || normalised == agreedEntry;
                return;
            }
            ++foreignLines;
            foreignBytes += normalised.size();
            found.foreign = found.foreign || normalised == foreignEntry;
        },
        [&] { found.foreignForgotten = true; });
    // More than the record keeps, as written by hand: Parse drops the oldest.
    found.foreignForgotten = found.foreignForgotten || foreignLines > MostForeign ||
                             (foreignBytes > MostBytes && foreignLines > 1);
    return read ? std::optional<Findings>(found) : std::nullopt;
}

std::string LineOneRecord::Text() const {
    std::string text = std::string(Heading) + "\n";
    if (foreign_.Forgotten()) {
        text.append(ForgottenLine).append("\n");
    }
    for (const std::string& entry : agreed_.Entries()) {
        text.append(AgreedMark).append("\t").append(entry).append("\n");
    }
    for (const std::string& entry : foreign_.Entries()) {
        text.append(ForeignMark).append("\t").append(entry).append("\n");
    }
    return text;
}

bool LineOneRecord::IsAgreed(const std::string& catalogue, const std::string& value) const {
    return agreed_.Contains(AgreedEntry(catalogue, value));
}

bool LineOneRecord::IsForeign(const std::string& value) const {
    return foreign_.Contains(Escaped(value));
}

bool LineOneRecord::Agree(const std::string& catalogue, const std::string& value) {
    return agreed_.Add(AgreedEntry(catalogue, value));
}

bool LineOneRecord::NoteForeign(const std::string& value) {
    return foreign_.Add(Escaped(value));
}
