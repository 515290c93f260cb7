// Reaches the open Tarnwell window from another process as a user's hand
// and eyes do, for the scripts that test every character end to end. Texts
// go in and come out as hexadecimal UTF-8, so that no code page of the
// shell, of Wine or of the console touches them.
//   window_hand press CAPTION  presses the window's button of that caption
//   window_hand type HEX       types the text into the open prompt and
//                              presses its OK
//   window_hand rows           prints each row of the list, a line each
//   window_hand open ROW       opens the row (from 0), as a double-click
//   window_hand caption        prints the window's caption
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

std::wstring FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    }
    std::wstring text(bytes.size(), L'\0');
    text.resize(static_cast<std::size_t>(MultiByteToWideChar(
        CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
        static_cast<int>(text.size()))));
    return text;
}

std::string Hex(const std::wstring& text) {
    std::string bytes(text.size() * 4, '\0');
    bytes.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            static_cast<int>(bytes.size()), nullptr, nullptr)));
    std::string hex;
    for (const char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(byte));
        hex += pair;
    }
    return hex;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

HWND ControlOf(HWND window, const wchar_t* className, const std::wstring& text) {
    for (HWND control = FindWindowExW(window, nullptr, className, nullptr); control != nullptr;
         control = FindWindowExW(window, control, className, nullptr)) {
        if (text.empty() || TextOf(control) == text) {
            return control;
        }
    }
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::wstring command = argv[1];
    const std::string argument =
        argc > 2 ? std::string(argv[2], argv[2] + wcslen(argv[2])) : std::string();
    HWND window = FindWindowW(L"TarnwellMainWindow", nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no Tarnwell window\n");
        return 1;
    }
    HWND list = ControlOf(window, L"ListBox", L"");
    if (command == L"press") {
        HWND button = ControlOf(window, L"Button", FromHex(argument));
        if (button == nullptr) {
            return 1;
        }
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return 0;
    }
    if (command == L"type") {
        HWND prompt = FindWindowW(L"#32770", L"ZIP File Entry");
        HWND answer = prompt != nullptr ? ControlOf(prompt, L"Edit", L"") : nullptr;
        if (answer == nullptr) {
            std::fprintf(stderr, "no prompt open\n");
            return 1;
        }
        SendMessageW(answer, EM_SETSEL, 0, -1);
        for (const wchar_t unit : FromHex(argument)) {
            SendMessageW(answer, WM_CHAR, unit, 1);
        }
        HWND ok = GetDlgItem(prompt, IDOK);
        PostMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(ok));
        return 0;
    }
    if (command == L"rows") {
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT row = 0; row < count; ++row) {
            std::wstring text(
                static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(
                SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
            std::printf("%s\n", Hex(text).c_str());
        }
        return 0;
    }
    if (command == L"open") {
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::stoi(argument)), 0);
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(list));
        return 0;
    }
    if (command == L"caption") {
        std::printf("%s\n", Hex(TextOf(window)).c_str());
        return 0;
    }
    return 2;
}
