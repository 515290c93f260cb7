#include "launch/line_one_record.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* Heading = "# Tarnwell: line 1 values you agreed to, and those read from "
                                "files others could change. Delete a line to forget it.";
constexpr const char* AgreedMark = "agreed";
constexpr const char* ForeignMark = "foreign";

// Tabs, line ends and the backslash itself are written as escapes, so that
// a value of any bytes stays on its line.
std::string Escaped(const std::string& value) {
    std::string text;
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

std::optional<std::string> Unescaped(const std::string& text) {
    std::string value;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            value += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '\\') {
            value += '\\';
            ++at;
        } else if (at + 3 < text.size() && text[at + 1] == 'x' && HexDigit(text[at + 2]) >= 0 &&
                   HexDigit(text[at + 3]) >= 0) {
            value += static_cast<char>(HexDigit(text[at + 2]) * 16 + HexDigit(text[at + 3]));
            at += 3;
        } else {
            return std::nullopt;
        }
    }
    return value;
}

// The fields of one line, split at its tabs.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

std::size_t SizeOf(const std::string& value) {
    return value.size();
}

std::size_t SizeOf(const LineOneRecord::Agreed& entry) {
    return entry.catalogue.size() + entry.value.size();
}

template <typename Entry>
bool AddNewest(std::vector<Entry>& entries, std::size_t& bytes, Entry entry, std::size_t most) {
    if (std::find(entries.begin(), entries.end(), entry) != entries.end()) {
        return false;
    }
    bytes += SizeOf(entry);
    entries.push_back(std::move(entry));
    while (entries.size() > most || (bytes > LineOneRecord::MostBytes && entries.size() > 1)) {
        bytes -= SizeOf(entries.front());
        entries.erase(entries.begin());
    }
    return true;
}

} // namespace

std::optional<LineOneRecord> LineOneRecord::Parse(const std::string& bytes) {
    LineOneRecord record;
    std::size_t start = 0;
    bool headed = false;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            return std::nullopt; // cut short
        }
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!headed) {
            if (line != Heading) {
                return std::nullopt;
            }
            headed = true;
            continue;
        }
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() == 3 && fields[0] == AgreedMark) {
            const std::optional<std::string> catalogue = Unescaped(fields[1]);
            const std::optional<std::string> value = Unescaped(fields[2]);
            if (!catalogue || !value) {
                return std::nullopt;
            }
            AddNewest(record.agreed_, record.agreedBytes_, Agreed{*catalogue, *value}, MostAgreed);
        } else if (fields.size() == 2 && fields[0] == ForeignMark) {
            const std::optional<std::string> value = Unescaped(fields[1]);
            if (!value) {
                return std::nullopt;
            }
            AddNewest(record.foreign_, record.foreignBytes_, *value, MostForeign);
        } else {
            return std::nullopt;
        }
    }
    return record;
}

std::string LineOneRecord::Text() const {
    std::string text = std::string(Heading) + "\n";
    for (const Agreed& entry : agreed_) {
        text += std::string(AgreedMark) + "\t" + Escaped(entry.catalogue) + "\t" +
                Escaped(entry.value) + "\n";
    }
    for (const std::string& value : foreign_) {
        text += std::string(ForeignMark) + "\t" + Escaped(value) + "\n";
    }
    return text;
}

bool LineOneRecord::IsAgreed(const std::string& catalogue, const std::string& value) const {
    return std::find(agreed_.begin(), agreed_.end(), Agreed{catalogue, value}) != agreed_.end();
}

bool LineOneRecord::IsForeign(const std::string& value) const {
    return std::find(foreign_.begin(), foreign_.end(), value) != foreign_.end();
}

bool LineOneRecord::Agree(const std::string& catalogue, const std::string& value) {
    return AddNewest(agreed_, agreedBytes_, Agreed{catalogue, value}, MostAgreed);
}

bool LineOneRecord::NoteForeign(const std::string& value) {
    return AddNewest(foreign_, foreignBytes_, value, MostForeign);
}
