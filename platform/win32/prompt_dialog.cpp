#include "platform/win32/prompt_dialog.h"

#include "platform/shared/prompt_answer.h"
#include "platform/win32/resource_ids.h"

namespace {

struct PromptState {
    const std::string& prompt;
    const std::string& title;
    const std::string& defaultText;
    std::string shownDefault; // the default as the text box gives it back
    std::string answer;
};

std::string ControlText(HWND control) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

INT_PTR CALLBACK PromptProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<PromptState*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetWindowTextA(dialog, state->title.c_str());
        SetDlgItemTextA(dialog, TARNWELL_PROMPT_TEXT, state->prompt.c_str());
        HWND answer = GetDlgItem(dialog, TARNWELL_PROMPT_ANSWER);
        SetWindowTextA(answer, state->defaultText.c_str());
        state->shownDefault = ControlText(answer);
        SendMessageA(answer, EM_SETSEL, 0, -1);
        SetFocus(answer);
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            state->answer = PromptAnswerBytes(
                ControlText(GetDlgItem(dialog, TARNWELL_PROMPT_ANSWER)), state->shownDefault,
                state->defaultText, [](const std::string& text) { return text; });
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

std::string AskText(HWND owner, const std::string& prompt, const std::string& title,
                    const std::string& defaultText) {
    PromptState state{prompt, title, defaultText, {}, {}};
    const INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(TARNWELL_PROMPT_DIALOG), owner,
                        PromptProcedure, reinterpret_cast<LPARAM>(&state));
    return result == IDOK ? state.answer : std::string();
}
