#pragma once

#include "platform/shared/prompt_answer.h"

#include <string>
#include <windows.h>

// The modal text prompt: the question, a text box holding the default with
// it selected, OK and Cancel. Returns the text, or "" when cancelled.
std::string AskText(HWND owner, const std::string& prompt, const std::string& title,
                    const std::string& defaultText, QuotesAround quotes = QuotesAround::Kept);
