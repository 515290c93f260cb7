#pragma once

#include <string>

namespace gio {

// Opens an existing file, or else a web address, with the application the
// desktop's settings choose for its type, as the file managers do. False
// when there is none or it could not be started: known before this returns.
bool OpenWithDefaultApplication(const std::string& target);

} // namespace gio
