#pragma once

#include "platform/file_system.h"

#include <chrono>
#include <string>

// The writers' lock on the file that name leads to (links resolved already);
// plainFile when a look found a plain file there.
SaveLockRequest LockFileForSaving(const std::string& target, bool plainFile,
                                  std::chrono::milliseconds wait);
