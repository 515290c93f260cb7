/*
 * Asks for a text in a modal dialog and returns it as bytes. AskText keeps a PromptState on its
 * stack and passes its address through DialogBoxParamW to PromptProcedure, which stores it with
 * the dialog, fills the controls from it and writes the answer back on OK. The state's references
 * hold because AskText does not return before the dialog has ended.
 */
#include "platform/win32/prompt_dialog.h"

#include "platform/shared/prompt_answer.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/wide_path.h"

namespace {

struct PromptState {
    const std::string& prompt;
    const std::string& title;
    const std::string& defaultText;
    std::wstring shownDefault; // the default as the text box gives it back
    TextEncoding shownIn;      // what the default's bytes were read as
    QuotesAround quotes;
    std::string answer;
};

std::wstring ControlText(HWND control) {
    // The extra character is for the closing null, which the returned count leaves out: "abc"
    // needs 4 and is cut back to 3. An empty box gives an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

INT_PTR CALLBACK PromptProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that come before WM_INITDIALOG, such as WM_SETFONT, so only the cases
    // below may use it.
    auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<PromptState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, Wide(state->title).c_str());
        SetDlgItemTextW(dialog, TARNWELL_PROMPT_TEXT, Wide(state->prompt).c_str());
        HWND answer = GetDlgItem(dialog, TARNWELL_PROMPT_ANSWER);
        SetWindowTextW(answer, Wide(state->defaultText).c_str());
        state->shownDefault = ControlText(answer);
        // Selects the whole default, so that typing replaces it.
        SendMessageW(answer, EM_SETSEL, 0, -1);
        SetFocus(answer);
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            state->answer = PromptAnswerBytes(
                ControlText(GetDlgItem(dialog, TARNWELL_PROMPT_ANSWER)), state->shownDefault,
                state->defaultText,
                [state](const std::wstring& text) { return Bytes(text, state->shownIn); },
                state->quotes);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // Escape and the title bar's close button arrive as IDCANCEL too.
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
                    const std::string& defaultText, QuotesAround quotes) {
    PromptState state{prompt, title, defaultText, {}, DecodeText(defaultText).encoding, quotes, {}};
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TARNWELL_PROMPT_DIALOG), owner,
                        PromptProcedure, reinterpret_cast<LPARAM>(&state));
    // A dialog that could not be made gives -1, which ends like a cancel: in an empty string, the
    // same as an empty answer.
    return result == IDOK ? state.answer : std::string();
}
