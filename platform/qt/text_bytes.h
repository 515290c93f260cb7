#pragma once

#include "platform/shared/text_encoding.h"

#include <QString>
#include <string>

// Qt shows the program's texts, which are bytes, as QString; these are the
// only crossings, by the rule both desktops share.
struct ShownText {
    QString text;
    TextEncoding encoding; // what the bytes were read as
};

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
