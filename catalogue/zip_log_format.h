#pragma once

#include "catalogue/catalogue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text of "ziplog.ini": the archive program on line 1, then a name line
// and a path line for each entry in slot order, every line ended by CR LF.
// Values stand as they are: no quoting, escaping or trimming.

// A value with a line break cannot be kept in the zip log.
bool HoldsLineBreak(std::string_view value);

// Fills a catalogue whose slots are all free from the bytes of a zip log.
// CR LF, a lone LF and a lone CR each end a line; a last line without one is
// read whole. Entries go into consecutive slots from 0; the overflow slot is
// never filled. Returns how many entries past the capacity were left out.
std::size_t ReadZipLog(std::string_view bytes, Catalogue& catalogue);

// The zip log of a catalogue, or nothing when a value holds a line break:
// such a value would come back as two lines and shift every later entry.
std::optional<std::string> WriteZipLog(const Catalogue& catalogue);
