#pragma once

#include "catalogue/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The text of "ziplog.ini": the archive program on line 1, then a name line
// and a path line for each entry in slot order, every line ended by CR LF.
// Values stand as they are: no quoting, escaping or trimming.

// The longest name or path, in bytes: no line of a zip log is longer.
constexpr std::size_t LongestValue = 64 * 1024;

// A value with a line break cannot be kept in the zip log.
bool HoldsLineBreak(std::string_view value);

// Nor can one longer than LongestValue: the file would not be read back.
bool IsTooLong(std::string_view value);

// What reading a zip log met that its rewrite does not keep as it was.
struct ZipLogReading {
    bool entriesLeftOut = false; // more entries than the capacity
    int emptyNames = 0;          // entries whose name line is empty: they show nowhere
    int firstEmptyNameLine = 0;  // the line number of the first of them
    int unpairedNameLine = 0;    // the last line, when it is a name with no path after it
    bool programMissing = false; // line 1 is empty
    bool isUtf16 = false;        // saved as UTF-16: read as text, and written back in 8 bits
};

// Fills a catalogue whose slots are all free from the bytes of a zip log.
// CR LF, a lone LF and a lone CR each end a line; a last line without one is
// read whole. A file saved as UTF-16 (Notepad's "Unicode", either byte
// order, told by its mark) is read as the text it holds, each value then
// new text in UTF-8. Entries go into consecutive slots from 0; the overflow slot is
// never filled.
ZipLogReading ReadZipLog(std::string_view bytes, Catalogue& catalogue);

// The zip log of a catalogue, or nothing when a value holds a line break or
// is too long: the first would come back as two lines and shift every later
// entry, the second would make the file unreadable.
std::optional<std::string> WriteZipLog(const Catalogue& catalogue);

// Whether the rewrite of a zip log holds its lines, every one: all that may
// differ is how lines end and a UTF-8 byte order mark at the start.
bool SameLines(std::string_view original, std::string_view rewritten);

// Gathers the start of a zip log block by block, as far as a catalogue can
// use it: the archive program and the entries of a full catalogue, and one
// byte more to tell that more follows (in a file saved as UTF-16, lines and
// their lengths in its two-byte units). A line longer than any value can be
// ends it: the file is no zip log.
class ZipLogStart {
public:
    // Makes room at once for a file of this length, or as much of it as a
    // catalogue can use: grown block by block, the bytes would be copied at
    // each doubling, holding up to three times the file for a moment.
    void Reserve(std::uintmax_t length);

    // Takes the next block; false when no more is needed.
    bool Take(std::string_view block);

    const std::string& Bytes() const { return bytes_; }
    // The bytes themselves, for the caller to keep; the start is done with.
    std::string TakeBytes() { return std::move(bytes_); }
    bool HasOverlongLine() const { return overlong_; }

private:
    bool TakeUtf16(std::string_view block);

    enum class Form { Unknown, Bytes, Utf16LittleEndian, Utf16BigEndian };
    Form form_ = Form::Unknown; // told by the first two bytes
    std::size_t scanned_ = 0;   // of a UTF-16 file, the bytes its units are counted to
    std::string bytes_;
    std::size_t lines_ = 0;      // ended so far
    std::size_t lineLength_ = 0; // of the line being read
    bool afterCr_ = false;       // an LF now ends no line of its own
    bool afterHighHalf_ = false; // of a UTF-16 surrogate pair: a low half now ends it
    bool overlong_ = false;
};
