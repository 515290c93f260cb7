#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What a look-up found under a name, without opening or creating anything.
struct FileCheck {
    enum class Kind {
        Absent,       // nothing by that name
        File,         // a regular file, perhaps through a symbolic link
        NotAFile,     // a folder, a device, a pipe...
        Inaccessible, // the look-up itself failed
    };
    Kind kind = Kind::Absent;
    std::uintmax_t length = 0; // for a File
    bool readable = false;     // for a File: this process may open it for reading
    std::string problem;       // for NotAFile and Inaccessible, in plain words
};

// What became of writing a file under a name that no file may have yet.
struct NewFile {
    enum class Outcome {
        Written,   // the file is there, whole and flushed to disk
        NameTaken, // something already has that name; it was left as it was
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    std::string problem; // when Failed, in plain words
};

struct FileContent {
    bool read = false;
    std::string bytes;
    std::string problem; // when not read, in plain words
};

// Plain files named relative to the current directory. Failures come back
// as a reason in plain words, never as an exception.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual FileCheck Check(const std::string& name) const = 0;
    virtual FileContent ReadWhole(const std::string& name) const = 0;
    virtual bool Remove(const std::string& name) = 0;

    // Replaces the whole content of the file, creating it when absent. At every
    // moment, even if the process or the machine stops, the file holds either
    // its old bytes or the new ones, whole. An existing file keeps its mode;
    // a symbolic link stays and its target is replaced. Returns the reason in
    // plain words when it fails, and then the old file is left as it was.
    virtual std::optional<std::string> ReplaceWhole(const std::string& name,
                                                    std::string_view bytes) = 0;

    // Writes a new file under a name that nothing has yet, and never replaces
    // anything: the file appears whole or not at all. It gets the mode of the
    // file named modeOf.
    virtual NewFile WriteNewFile(const std::string& name, std::string_view bytes,
                                 const std::string& modeOf) = 0;

    // Removes what replacing this file left behind in processes that died
    // mid-write. What belongs to a process still running stays.
    virtual void RemoveDebris(const std::string& name) = 0;
};

// The file system of the platform this build runs on.
std::unique_ptr<FileSystem> CreateFileSystem();
