#pragma once

#include "platform/shared/text_encoding.h"

#include <string>

// The program's bytes as the text the system shows, by the rule both
// desktops share: UTF-8 where they are that, else Windows-1252.
std::wstring Wide(const std::string& text);

// Text from the system as the program's bytes: in the encoding it was shown
// in where it fits, else in UTF-8; new text, such as a name the system
// gives, in UTF-8.
std::string Bytes(const std::wstring& text, TextEncoding shownIn = TextEncoding::Utf8);
