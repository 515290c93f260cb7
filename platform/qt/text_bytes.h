#pragma once

#include <QString>
#include <string>

// The program holds texts as bytes in the locale's 8-bit encoding; Qt shows
// them as QString. These are the only two crossings.
inline QString ToQString(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string ToBytes(const QString& text) {
    QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
