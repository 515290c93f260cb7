#pragma once

#include "platform/win32/wide_text.h"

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
