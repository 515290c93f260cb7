#pragma once

#include "tests/support/temporary_folder.h"

#include <filesystem>
#include <string>

// How another program puts its version of "ziplog.ini" in place: an editor
// that writes the file itself, or one (a sync tool, another Tarnwell) that
// renames a new file over it.
enum class Writer { InPlace, ByRename };

inline void SaveAsAnotherProgram(Writer writer, const std::string& bytes) {
    if (writer == Writer::InPlace) {
        WriteBytes("ziplog.ini", bytes);
        return;
    }
    WriteBytes(".ziplog.ini.editor-save", bytes);
    std::filesystem::rename(".ziplog.ini.editor-save", "ziplog.ini");
}

inline std::string WriterName(Writer writer) {
    return writer == Writer::InPlace ? "in_place" : "by_rename";
}
