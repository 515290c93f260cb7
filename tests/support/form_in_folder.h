#pragma once

#include "app/form1.h"
#include "platform/file_system.h"
#include "tests/support/scripted_runtime.h"
#include "tests/support/temporary_folder.h"

#include <memory>

// A Form1 of its own on the real file system, in the current directory, on
// a desktop that records everything it is asked to do. The window is not
// loaded: a test writes its ziplog.ini first.
struct FormOnRealFiles {
    std::unique_ptr<FileSystem> files = CreateFileSystem();
    ScriptedRuntime runtime;
    Form1 form{runtime, *files};
};

struct FreshFolder {
    TemporaryFolder folder;
};

// The same in a fresh folder that is the current directory: made first, so
// that the form's files are the folder's.
struct FormInFolder : FreshFolder, FormOnRealFiles {};
