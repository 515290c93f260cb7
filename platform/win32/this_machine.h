#pragma once

#include <string>

// This machine's name as a save's temporary files show it.
std::string ThisMachine();
