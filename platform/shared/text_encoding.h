#pragma once

#include <string>
#include <string_view>

// The program holds texts as bytes: those of a catalogue written on Windows
// are in Windows-1252, newer ones may be UTF-8. Both desktops show them as
// UTF-16 text read by this one rule, and write what the user typed back by
// it, so a catalogue reads and saves the same on either. Reading never puts
// U+FFFD in place of a byte; writing puts it only for half a surrogate pair,
// which a text box can hold but no encoding can.
enum class TextEncoding { Utf8, Windows1252 };

struct DecodedText {
    std::u16string text;
    TextEncoding encoding; // what the bytes were read as
};

// Bytes that are valid UTF-8 are read as UTF-8, any others as Windows-1252,
// which gives every byte a character of its own.
DecodedText DecodeText(std::string_view bytes);

// A text as bytes in the encoding it was shown in when every character of
// it fits there, otherwise in UTF-8.
std::string EncodeText(std::u16string_view text, TextEncoding shownIn);
