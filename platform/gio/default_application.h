#pragma once

#include "platform/desktop_runtime.h"

#include <string>

// Opens an existing file in the application the desktop's settings choose
// for ZIP archives, as the file managers do, whatever the file's own name
// or content looks like: it is never run, nor opened as anything else. The
// program is started from its desktop entry's command line as any other
// program is, so whether it started is known before this returns.
ProgramStart OpenInZipApplication(const std::string& path);

// Opens a web address in the desktop's browser. False when there is none or
// it could not be started.
bool OpenInBrowser(const std::string& address);
