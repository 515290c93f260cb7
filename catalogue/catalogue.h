#pragma once

#include "catalogue/zip_entry_table.h"
#include "platform/file_writers.h"

#include <optional>
#include <string>

// The user's catalogue: the entry table and the archive program that opens
// its entries.
class Catalogue {
public:
    // The catalogue's file, in the current directory.
    static constexpr const char* FileName = "ziplog.ini";
    static constexpr const char* DefaultZipProgram = "c:\\progra~1\\winzip\\winzip32.exe";

    ZipEntryTable ZipEntries;
    std::string ZipProgram = DefaultZipProgram;
    // Who may have written the file ZipProgram was read from; none while it
    // is the default, which no file gave.
    std::optional<FileWriters> ZipProgramWriters;
};
