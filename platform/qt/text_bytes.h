#pragma once

#include <QString>
#include <string>

// The program holds texts as bytes: those of a catalogue written on Windows
// are in Windows-1252, newer ones may be UTF-8. Qt shows them as QString;
// these are the only crossings, and neither ever puts U+FFFD in place of a
// byte it could not read.
enum class TextEncoding { Utf8, Windows1252 };

struct ShownText {
    QString text;
    TextEncoding encoding; // what the bytes were read as
};

// Bytes that are valid UTF-8 are read as UTF-8, any others as Windows-1252,
// which gives every byte a character of its own.
ShownText ShowBytes(const std::string& bytes);

// A text as bytes in the encoding it was shown in when every character of
// it fits there, otherwise in UTF-8.
std::string BytesOf(const QString& text, TextEncoding shownIn);

inline QString ToQString(const std::string& bytes) {
    return ShowBytes(bytes).text;
}

// New text, such as a name that Qt made: UTF-8.
inline std::string ToBytes(const QString& text) {
    return BytesOf(text, TextEncoding::Utf8);
}
