#pragma once

#include "platform/shared/text_encoding.h"

#include <string>

// A path as the wide functions take it, with the "\\?\" form where it is
// too long for the plain one, so that a path of more than 260 characters
// still names its file.
std::wstring WidePath(const std::string& path);
std::wstring WidePath(const std::wstring& path);

// The absolute form of a path, relative parts resolved and "/" turned to "\".
std::wstring FullPath(const std::wstring& path);

// The folder that holds the file a full path names, the root keeping its
// backslash ("C:\\").
std::wstring FolderOfFullPath(const std::wstring& fullPath);

// An absolute path in the "\\?\" form, which takes any length literally.
std::wstring LongForm(const std::wstring& fullPath);

// The program's bytes as the text the system shows, by the rule both
// desktops share: UTF-8 where they are that, else Windows-1252.
std::wstring Wide(const std::string& text);

// Text from the system as the program's bytes: in the encoding it was shown
// in where it fits, else in UTF-8; new text, such as a name the system
// gives, in UTF-8.
std::string Bytes(const std::wstring& text, TextEncoding shownIn = TextEncoding::Utf8);
