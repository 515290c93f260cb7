#pragma once

#include "platform/file_system.h"

#include <chrono>
#include <string>

// The writers' lock on the file that name leads to (links resolved already).
SaveLockRequest LockFileForSaving(const std::string& target, std::chrono::milliseconds wait);
