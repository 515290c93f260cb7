#pragma once

#include "platform/file_system.h"

// Files through the Win32 ANSI calls, with replacement by write, flush and
// MoveFileEx, and new files by write, flush and a move that replaces nothing.
class Win32FileSystem : public FileSystem {
public:
    FileCheck Check(const std::string& name) const override;
    FileContent ReadWhole(const std::string& name) const override;
    bool Remove(const std::string& name) override;
    std::optional<std::string> ReplaceWhole(const std::string& name,
                                            std::string_view bytes) override;
    NewFile WriteNewFile(const std::string& name, std::string_view bytes,
                         const std::string& modeOf) override;
    void RemoveDebris(const std::string& name) override;
};
