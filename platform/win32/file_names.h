#pragma once

#include <string>

// File names as the Windows calls see them.

// The one true name of the file a name leads to, in one letter case, whether
// or not the file exists yet.
std::string CanonicalName(const std::string& name);

// The identity of an existing file, whatever name reaches it: its volume and
// file number; empty when there is no such file.
std::string FileIdentity(const std::string& name);
// The same, of an open file (a HANDLE).
std::string FileIdentityOf(void* handle);

// How many names (hard links) an existing file has; one when that cannot be
// told.
unsigned NamesOfFile(const std::string& name);
