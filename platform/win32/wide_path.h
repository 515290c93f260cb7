#pragma once

#include <string>

// A path in the system's ANSI code page as the wide functions take it, with
// the "\\?\" form where it is too long for the plain one, so that a path of
// more than 260 characters still names its file.
std::wstring WidePath(const std::string& path);
std::wstring WidePath(const std::wstring& path);

// The absolute form of a path, relative parts resolved and "/" turned to "\".
std::wstring FullPath(const std::wstring& path);

// An absolute path in the "\\?\" form, which takes any length literally.
std::wstring LongForm(const std::wstring& fullPath);

// Text in the system's ANSI code page as UTF-16.
std::wstring Wide(const std::string& text);
