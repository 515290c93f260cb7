#pragma once

class DesktopRuntime;
class FileSystem;

// The whole run of the program: one window per catalogue, then the window
// until it is closed. Returns the process exit code.
int RunProgram(DesktopRuntime& runtime, FileSystem& files);
