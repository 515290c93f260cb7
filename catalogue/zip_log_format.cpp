#include "catalogue/zip_log_format.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view LineEnd = "\r\n";
// Notepad starts a file it saves as UTF-8 with this mark; it belongs to no
// line, and the file is written back without it, as the program writes it.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Hands out the lines of a text one at a time.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    bool AtEnd() const { return rest_.empty(); }

    std::string_view Next() {
        const auto stop = std::find_if(rest_.begin(), rest_.end(), IsLineBreak);
        if (stop == rest_.end()) {
            return std::exchange(rest_, {});
        }
        const std::size_t end = static_cast<std::size_t>(stop - rest_.begin());
        const std::string_view line = rest_.substr(0, end);
        const bool crLf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
        rest_.remove_prefix(end + (crLf ? 2 : 1));
        return line;
    }

private:
    std::string_view rest_;
};

void WriteLine(std::string& text, const std::string& value) {
    text += value;
    text += LineEnd;
}

} // namespace

bool HoldsLineBreak(std::string_view value) {
    return std::any_of(value.begin(), value.end(), IsLineBreak);
}

std::size_t ReadZipLog(std::string_view bytes, Catalogue& catalogue) {
    // Every mark at the start goes, so that line 1 never begins with one and
    // the file reads back the same once it is written.
    while (bytes.starts_with(ByteOrderMark)) {
        bytes.remove_prefix(ByteOrderMark.size());
    }
    LineReader lines(bytes);
    const std::string_view program = lines.Next();
    if (!program.empty()) {
        catalogue.ZipProgram = program;
    }
    int slot = 0;
    std::size_t leftOut = 0;
    while (!lines.AtEnd()) {
        const std::string_view name = lines.Next();
        const std::string_view path = lines.Next();
        if (slot == ZipEntryTable::Capacity) {
            ++leftOut;
            continue;
        }
        catalogue.ZipEntries[slot++] = {std::string(name), std::string(path)};
    }
    return leftOut;
}

std::optional<std::string> WriteZipLog(const Catalogue& catalogue) {
    bool writable = !HoldsLineBreak(catalogue.ZipProgram);
    std::size_t length = catalogue.ZipProgram.size() + LineEnd.size();
    catalogue.ZipEntries.ForEachEntry([&](const ZipEntry& entry) {
        writable = writable && !HoldsLineBreak(entry.ZipName) && !HoldsLineBreak(entry.ZipPath);
        length += entry.ZipName.size() + entry.ZipPath.size() + 2 * LineEnd.size();
    });
    if (!writable) {
        return std::nullopt;
    }
    std::string text;
    text.reserve(length);
    WriteLine(text, catalogue.ZipProgram);
    catalogue.ZipEntries.ForEachEntry([&](const ZipEntry& entry) {
        WriteLine(text, entry.ZipName);
        WriteLine(text, entry.ZipPath);
    });
    return text;
}
