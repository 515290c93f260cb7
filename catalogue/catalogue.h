#pragma once

#include "catalogue/zip_entry_table.h"

#include <string>

// The user's catalogue: the entry table and the archive program that opens
// its entries.
class Catalogue {
public:
    static constexpr const char* DefaultZipProgram = "c:\\progra~1\\winzip\\winzip32.exe";

    ZipEntryTable ZipEntries;
    std::string ZipProgram = DefaultZipProgram;
};
