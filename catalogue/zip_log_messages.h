#pragma once

#include "catalogue/zip_log_outcome.h"

#include <cstddef>
#include <string>

// Everything the zip log tells the user, in one place to read and review:
// the words for each of ZipLog's outcomes.
namespace ZipLogMessages {

// A name or a value in double quotes, as every message shows one, so that a
// space at either end can be seen. Each control character is written out
// (\n, \t, \x1b), and so are the characters that break a line or turn the
// direction of text (\u2028, \u202e), so that no name can add lines or
// words to a message. One longer than ShownWhole bytes is cut where no
// UTF-8 character is split, and its length follows: "abc..." (70000 bytes).
inline constexpr std::size_t ShownWhole = 1000;
std::string Quoted(const std::string& text);

// The message box that tells a notice.
std::string Told(const ZipLogNotice::Any& notice);

// The question Close asks before it ends with a change the file lacks.
std::string CloseAnyway(const CloseRefusal& refusal);

} // namespace ZipLogMessages
