#include "catalogue/zip_log_format.h"

#include "platform/shared/text_encoding.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view LineEnd = "\r\n";
// Notepad starts a file it saves as UTF-8 with this mark; it belongs to no
// line, and the file is written back without it, as the program writes it.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Notepad's "Unicode": UTF-16, little-endian or big-endian.
constexpr std::string_view UnicodeMark = "\xFF\xFE";
constexpr std::string_view UnicodeMarkSwapped = "\xFE\xFF";
// The lines of a full catalogue: the archive program, then a name and a path
// for every entry.
constexpr std::size_t LinesOfAFullCatalogue = 1 + 2 * ZipEntryTable::Capacity;

// A closure rather than a function, so that the searches below inline it.
constexpr auto IsLineBreak = [](char c) { return c == '\r' || c == '\n'; };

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

// What follows every UTF-8 mark at the start.
std::string_view AfterUtf8Marks(std::string_view bytes) {
    while (bytes.starts_with(ByteOrderMark)) {
        bytes.remove_prefix(ByteOrderMark.size());
    }
    return bytes;
}

bool IsUtf16(std::string_view bytes) {
    return bytes.starts_with(UnicodeMark) || bytes.starts_with(UnicodeMarkSwapped);
}

// The two bytes at this place of UTF-16 text as one unit.
char16_t UnitAt(std::string_view bytes, std::size_t at, bool bigEndian) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

// The text of a file saved as UTF-16, after its mark, in UTF-8: a byte left
// over at the end is no character, and a surrogate without its other half
// becomes U+FFFD (the backup keeps both as they were).
std::string Utf16AsUtf8(std::string_view bytes) {
    const bool bigEndian = bytes.starts_with(UnicodeMarkSwapped);
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t at = UnicodeMark.size(); at + 1 < bytes.size(); at += 2) {
        text += UnitAt(bytes, at, bigEndian);
    }
    return EncodeText(text, TextEncoding::Utf8);
}

void WriteLine(std::string& text, const std::string& value) {
    text += value;
    text += LineEnd;
}

} // namespace

bool HoldsLineBreak(std::string_view value) {
    return std::any_of(value.begin(), value.end(), IsLineBreak);
}

bool IsTooLong(std::string_view value) {
    return value.size() > LongestValue;
}

ZipLogReading ReadZipLog(std::string_view bytes, Catalogue& catalogue) {
    ZipLogReading reading;
    // Every mark at the start goes, so that line 1 never begins with one and
    // the file reads back the same once it is written; a UTF-16 text may
    // begin with a mark of its own too. Its UTF-8 is never read as UTF-16.
    bytes = AfterUtf8Marks(bytes);
    reading.isUtf16 = IsUtf16(bytes);
    const std::string utf16Text = reading.isUtf16 ? Utf16AsUtf8(bytes) : std::string();
    if (reading.isUtf16) {
        bytes = AfterUtf8Marks(utf16Text);
    }
    LineReader lines(bytes);
    const std::string_view program = lines.Next();
    if (!program.empty()) {
        catalogue.ZipProgram = program;
    }
    reading.programMissing = program.empty();
    int slot = 0;
    while (!lines.AtEnd()) {
        if (slot == ZipEntryTable::Capacity) {
            reading.entriesLeftOut = true;
            break;
        }
        const int nameLine = 2 + 2 * slot; // after line 1, two lines an entry
        const std::string_view name = lines.Next();
        if (name.empty() && reading.emptyNames++ == 0) {
            reading.firstEmptyNameLine = nameLine;
        }
        if (!name.empty() && lines.AtEnd()) {
            reading.unpairedNameLine = nameLine;
        }
        const std::string_view path = lines.Next();
        catalogue.ZipEntries[slot++] = {std::string(name), std::string(path)};
    }
    return reading;
}

std::optional<std::string> WriteZipLog(const Catalogue& catalogue) {
    const auto keepable = [](const std::string& value) {
        return !HoldsLineBreak(value) && !IsTooLong(value);
    };
    bool writable = keepable(catalogue.ZipProgram);
    std::size_t length = catalogue.ZipProgram.size() + LineEnd.size();
    catalogue.ZipEntries.ForEachEntry([&](const ZipEntry& entry) {
        writable = writable && keepable(entry.ZipName) && keepable(entry.ZipPath);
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

bool SameLines(std::string_view original, std::string_view rewritten) {
    if (original.starts_with(ByteOrderMark)) {
        original.remove_prefix(ByteOrderMark.size());
    }
    LineReader before(original);
    LineReader after(rewritten);
    while (!before.AtEnd() && !after.AtEnd()) {
        if (before.Next() != after.Next()) {
            return false;
        }
    }
    return before.AtEnd() && after.AtEnd();
}

void ZipLogStart::Reserve(std::uintmax_t length) {
    // Every line at its longest, each ended by CR LF, and the byte past them.
    constexpr std::uintmax_t Largest = LinesOfAFullCatalogue * (LongestValue + 2) + 1;
    bytes_.reserve(static_cast<std::size_t>(std::min(length, Largest)));
}

bool ZipLogStart::Take(std::string_view block) {
    if (form_ == Form::Unknown) {
        // A read hands over the file's first block whole: its start is the
        // file's.
        const std::string_view text = AfterUtf8Marks(block);
        form_ = !IsUtf16(text)                  ? Form::Bytes
                : text.starts_with(UnicodeMark) ? Form::Utf16LittleEndian
                                                : Form::Utf16BigEndian;
        scanned_ = block.size() - text.size() + UnicodeMark.size();
    }
    if (form_ != Form::Bytes) {
        return TakeUtf16(block);
    }
    std::size_t at = 0;
    while (at < block.size()) {
        if (std::exchange(afterCr_, false) && block[at] == '\n') {
            ++at; // the second half of a CR LF
            continue;
        }
        if (lines_ == LinesOfAFullCatalogue) {
            bytes_.append(block.substr(0, at + 1)); // the first byte past a full catalogue
            return false;
        }
        const auto stop = std::find_if(block.begin() + at, block.end(), IsLineBreak);
        const std::size_t end = static_cast<std::size_t>(stop - block.begin());
        lineLength_ += end - at;
        if (lineLength_ > LongestValue) {
            overlong_ = true;
            return false;
        }
        if (stop == block.end()) {
            break;
        }
        ++lines_;
        lineLength_ = 0;
        afterCr_ = *stop == '\r';
        at = end + 1;
    }
    bytes_.append(block);
    return true;
}

namespace {

// The bytes a UTF-16 unit takes in UTF-8, as the file is written back: a
// surrogate half without its other half becomes U+FFFD, three bytes; with
// it, the pair takes four.
std::size_t Utf8LengthOf(char16_t unit, bool afterHighHalf) {
    if (unit < 0x80) {
        return 1;
    }
    if (unit < 0x800) {
        return 2;
    }
    const bool lowHalf = unit >= 0xDC00 && unit <= 0xDFFF;
    return lowHalf && afterHighHalf ? 1 : 3; // the high half counted three already
}

} // namespace

// As Take, in the file's two-byte units, the mark first, each line measured
// in the UTF-8 bytes it is written back in: the rule for a value's length is
// one, whatever the encoding it was read in.
bool ZipLogStart::TakeUtf16(std::string_view block) {
    bytes_.append(block);
    const bool bigEndian = form_ == Form::Utf16BigEndian;
    for (; scanned_ + 1 < bytes_.size(); scanned_ += 2) {
        const char16_t unit = UnitAt(bytes_, scanned_, bigEndian);
        if (std::exchange(afterCr_, false) && unit == u'\n') {
            continue; // the second half of a CR LF
        }
        if (lines_ == LinesOfAFullCatalogue) {
            bytes_.resize(scanned_ + 2); // the first unit past a full catalogue
            return false;
        }
        const bool afterHighHalf = std::exchange(afterHighHalf_, unit >= 0xD800 && unit <= 0xDBFF);
        if (unit == u'\r' || unit == u'\n') {
            ++lines_;
            lineLength_ = 0;
            afterCr_ = unit == u'\r';
        } else if ((lineLength_ += Utf8LengthOf(unit, afterHighHalf)) > LongestValue) {
            overlong_ = true;
            return false;
        }
    }
    return true;
}
