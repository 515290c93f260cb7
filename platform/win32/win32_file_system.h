#pragma once

#include "platform/file_system.h"

// Files through the Win32 ANSI calls, with replacement by write, flush and
// MoveFileEx.
class Win32FileSystem : public FileSystem {
public:
    FileCheck Check(const std::string& name) const override;
    FileContent ReadWhole(const std::string& name) const override;
    bool Remove(const std::string& name) override;
    std::optional<std::string> ReplaceWhole(const std::string& name,
                                            std::string_view bytes) override;
};
