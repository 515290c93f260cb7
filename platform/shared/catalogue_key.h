#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A name by which the one window of a user on a catalogue is found: the
// program, the user, and a digest of what identifies the catalogue's file
// (the file itself, or its one true name). Both desktops name their guard
// this way.
inline std::string CatalogueKey(const std::string& application, const std::string& user,
                                const std::string& identity) {
    // FNV-1a: short, and two catalogues of one user never meet by chance.
    std::uint64_t digest = 14695981039346656037ull;
    for (const char c : identity) {
        digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
    return application + "-" + user + "-" + hex;
}
