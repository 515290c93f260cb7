#pragma once

#include "platform/file_writers.h"

#include <optional>
#include <string>

// The owner a file that stands in for one read before (now gone) keeps: the
// one whenRead tells, as its SID, given to the new file where it is another
// account's and this process may give it, as an elevated administrator
// with SeRestorePrivilege may. An administrator's save of what another
// account wrote so never makes it the Administrators', a file every other
// administrator would take for theirs. Why not, where it was to be given
// and could not be.
std::optional<std::string> GiveOwnerWhenRead(const std::string& name, const FileWriters& whenRead);
