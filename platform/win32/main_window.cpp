#include "platform/win32/main_window.h"

#include "platform/shared/list_rows_change.h"
#include "platform/shared/other_catalogues.h"
#include "platform/shared/twips.h"
#include "platform/win32/accessible_window.h"
#include "platform/win32/on_first_use.h"
#include "platform/win32/other_windows.h"
#include "platform/win32/wide_path.h"

#include <algorithm>
#include <cctype>
#include <commctrl.h>

namespace {

constexpr int FirstControlId = 100; // clear of IDOK and IDCANCEL, which press nothing here

// A screen reader's default action on a control, posted to the window.
constexpr UINT AccessibleActionMessage = WM_APP + 1;
// Posted when something other than the window changed its size.
constexpr UINT KeepSizeMessage = WM_APP + 3;

// A fixed dialog frame with the close box as its only title-bar button.
constexpr DWORD WindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD WindowExtendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Resources are named after their files: "banner.bmp" is BANNER_BMP.
std::string ResourceName(const std::string& file) {
    std::string name = file;
    for (char& c : name) {
        c = c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

HINSTANCE Instance() {
    return GetModuleHandleA(nullptr);
}

// What could not be made, and the system's reason.
std::string NotMade(const std::string& what) {
    return what + " could not be made (system error " + std::to_string(GetLastError()) + ")";
}

// A class registered by an earlier window of this process serves again.
bool RegisterWindowClass(WNDPROC procedure, HICON icon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Instance();
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = MainWindow::ClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// A function of user32 that older Windows lacks, or null there.
template <typename Function> Function FromUser32(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// The DPI a window is shown at: its own where Windows keeps one per window,
// else the screen's.
UINT DpiOf(HWND window) {
    static const auto getDpiForWindow = FromUser32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        if (const UINT dpi = getDpiForWindow(window)) {
            return dpi;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

// The window's frame around a client area, with the frame's parts at dpi.
void AddFrame(RECT& area, UINT dpi) {
    static const auto adjustForDpi =
        FromUser32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (adjustForDpi == nullptr ||
        !adjustForDpi(&area, WindowStyle, FALSE, WindowExtendedStyle, dpi)) {
        AdjustWindowRectEx(&area, WindowStyle, FALSE, WindowExtendedStyle);
    }
}

struct PixelSize {
    int width = 0;
    int height = 0;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    PixelSize size;
};

PixelRect PixelsAt(const TwipsRect& twips, UINT dpi) {
    const int perInch = static_cast<int>(dpi);
    return {TwipsToPixels(twips.left, perInch),
            TwipsToPixels(twips.top, perInch),
            {TwipsToPixels(twips.width, perInch), TwipsToPixels(twips.height, perInch)}};
}

// The whole window around a client area of these twips, with the frame's
// parts at dpi.
PixelSize FrameAt(int clientWidthTwips, int clientHeightTwips, UINT dpi) {
    RECT frame{0, 0, TwipsToPixels(clientWidthTwips, static_cast<int>(dpi)),
               TwipsToPixels(clientHeightTwips, static_cast<int>(dpi))};
    AddFrame(frame, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// The dialog font, 8 points at dpi: at the standard DPI the system's own,
// which costs nothing to make.
HFONT FontAt(UINT dpi) {
    if (dpi == StandardDotsPerInch) {
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = -MulDiv(8, static_cast<int>(dpi), 72);
    font.lfWidth = 0;
    return CreateFontIndirectA(&font);
}

// Wine's own library has a function that Windows' lacks.
bool UnderWine() {
    static const bool wine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

} // namespace

MainWindow::MainWindow(const WindowDescription& window, const EventTable& events)
    : name_(window.name), events_(events) {
    whyNot_ = Build(window);
}

std::string MainWindow::Build(const WindowDescription& window) {
    // Buttons, list and picture in the desktop's visual style where the
    // common controls have it; where they do not, the system's own serve.
    const INITCOMMONCONTROLSEX standardControls{sizeof standardControls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&standardControls);
    icon_ = static_cast<HICON>(LoadImageA(Instance(), ResourceName(window.icon).c_str(), IMAGE_ICON,
                                          32, 32, LR_DEFAULTCOLOR));
    if (icon_ == nullptr) {
        return NotMade("The icon " + ResourceName(window.icon));
    }
    if (!RegisterWindowClass(WindowProcedure, icon_)) {
        return NotMade("The window class");
    }
    clientWidthTwips_ = window.clientWidthTwips;
    clientHeightTwips_ = window.clientHeightTwips;
    owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance(),
                             nullptr);
    if (owner_ == nullptr) {
        return NotMade("The window's hidden owner");
    }
    // Made at its size at the screen's DPI, so that the layout, once Windows
    // tells the window's own DPI, resizes it only when that differs: each
    // resize of a window is a round trip to the display.
    const PixelSize frame = FrameAt(clientWidthTwips_, clientHeightTwips_, DpiOf(nullptr));
    // This object goes with the window's creation, so that every message
    // from WM_NCCREATE on reaches it.
    window_ = CreateWindowExW(WindowExtendedStyle, ClassName, Wide(window.caption).c_str(),
                              WindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.width, frame.height,
                              owner_, nullptr, Instance(), this);
    if (window_ == nullptr) {
        return NotMade("The window");
    }
    if (Handles(events_, name_, WindowEvent::FilesDropped)) {
        FileDrop::Accept(window_);
    }

    // Created in tab order: the dialog manager tabs through the controls in
    // the order they were made.
    const std::vector<ControlDescription> inTabOrder = ControlsInTabOrder(window);
    const UINT dpi = DpiOf(window_);
    auto accessible = std::make_shared<AccessibleTree>();
    accessible->window = window_;
    accessible->actionMessage = AccessibleActionMessage;
    accessible->description = CatalogueFolderDescription(CatalogueFolder());
    for (std::size_t i = 0; i < inTabOrder.size(); ++i) {
        std::string problem = AddControl(inTabOrder[i], FirstControlId + static_cast<int>(i), dpi);
        if (!problem.empty()) {
            return problem;
        }
        accessible->controls.push_back(
            {controls_.back()->handle, inTabOrder[i].kind, inTabOrder[i].accessibleName});
    }
    accessible_ = std::move(accessible);
    LayOut(dpi);
    PlaceBesideOtherWindows(window_, ClassName);
    return {};
}

// Every figure is in twips, which are physical (1440 to the inch), so the
// window, its controls, their font and the picture all grow with the DPI.
// A control is moved only when it is not at its place already, and drawn
// again only in a window on the screen: a hidden one is drawn whole when it
// shows. Under Wine each move and each redraw is a round trip to the server.
void MainWindow::LayOut(UINT dpi) {
    HFONT font = FontAt(dpi);
    const bool shown = IsWindowVisible(window_) != FALSE;
    for (const auto& control : controls_) {
        const PixelRect at = PixelsAt(control->bounds, dpi);
        SendMessageA(control->handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (control->banner != nullptr) {
            control->banner->ShowAt(dpi);
        }
        // After the picture, which resizes its control: the frame keeps its place.
        RECT now{};
        GetWindowRect(control->handle, &now);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&now), 2);
        if (now.left != at.left || now.top != at.top || now.right - now.left != at.size.width ||
            now.bottom - now.top != at.size.height) {
            SetWindowPos(control->handle, nullptr, at.left, at.top, at.size.width, at.size.height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (shown) {
            InvalidateRect(control->handle, nullptr, TRUE);
        }
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    font_ = font;
    const PixelSize frame = FrameAt(clientWidthTwips_, clientHeightTwips_, dpi);
    frame_ = {frame.width, frame.height};
    RECT now{};
    GetWindowRect(window_, &now);
    if (now.right - now.left != frame.width || now.bottom - now.top != frame.height) {
        SetWindowPos(window_, nullptr, 0, 0, frame.width, frame.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

MainWindow::~MainWindow() {
    if (IsWindow(window_)) {
        DestroyWindow(window_);
    }
    if (owner_ != nullptr) {
        DestroyWindow(owner_);
    }
    // Deleting a stock font, as at the standard DPI, does nothing.
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    if (comSetUp_) {
        EndComForThisThread();
    }
    // The class holds this window's icon: a later window registers it again
    // with its own.
    UnregisterClassW(ClassName, Instance());
    if (icon_ != nullptr) {
        DestroyIcon(icon_);
    }
}

std::string MainWindow::AddControl(const ControlDescription& description, int id, UINT dpi) {
    const wchar_t* windowClass = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    DWORD extendedStyle = 0;
    switch (description.kind) {
    case ControlKind::PushButton:
        style |= BS_PUSHBUTTON;
        break;
    case ControlKind::ListBox:
        windowClass = L"LISTBOX";
        style |= WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        extendedStyle = WS_EX_CLIENTEDGE;
        break;
    case ControlKind::PictureBox:
        windowClass = L"STATIC";
        style |= SS_BITMAP | SS_NOTIFY;
        extendedStyle = WS_EX_CLIENTEDGE; // a 2-pixel sunken border
        break;
    }
    const PixelRect at = PixelsAt(description.bounds, dpi);
    HWND handle =
        CreateWindowExW(extendedStyle, windowClass, Wide(description.caption).c_str(), style,
                        at.left, at.top, at.size.width, at.size.height, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
    if (handle == nullptr) {
        return NotMade("The control " + description.name);
    }
    HBITMAP picture = nullptr;
    if (description.kind == ControlKind::PictureBox) {
        picture = static_cast<HBITMAP>(
            LoadImageA(Instance(), ResourceName(description.image).c_str(), IMAGE_BITMAP, 0, 0, 0));
        if (picture == nullptr) {
            return NotMade("The picture " + ResourceName(description.image));
        }
    }
    if (description.kind == ControlKind::ListBox) {
        list_ = handle;
    }
    auto control = std::make_unique<Control>(Control{
        description.name, description.kind, description.bounds, handle, nullptr, this, nullptr});
    // The control's own slot for its creator's data is read on every
    // message: it costs far less than a window property. The wide calls hand
    // the messages on with no conversion: the common controls are wide.
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control.get()));
    control->originalProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProcedure)));
    if (picture != nullptr) {
        control->banner = std::make_unique<BannerLink>(
            handle, control->originalProcedure, picture,
            [this, name = description.name] { Fire(name, WindowEvent::Click); });
    }
    controls_.push_back(std::move(control));
    return {};
}

const MainWindow::Control* MainWindow::ControlWithId(int id) const {
    const int index = id - FirstControlId;
    if (index < 0 || index >= static_cast<int>(controls_.size())) {
        return nullptr;
    }
    return controls_[static_cast<std::size_t>(index)].get();
}

void MainWindow::Fire(const std::string& control, WindowEvent event) const {
    FireEvent(events_, control, event);
    programStarted_ = false;
}

void MainWindow::Show() {
    shown_ = true;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    if (!controls_.empty()) {
        SetFocus(controls_.front()->handle); // the first control in tab order
    }
}

int MainWindow::RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            return static_cast<int>(message.wParam);
        }
        if (got < 0) {
            return 1; // no message could be read: nothing more will come
        }
        if (PressesNothing(message)) {
            continue;
        }
        if (!IsWindow(window_) || !IsDialogMessageW(window_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// The dialog manager would press the focused button on Enter (it counts as
// the default) and send IDCANCEL on Escape. Here neither key does anything,
// wherever the focus is; Space still presses the focused button.
bool MainWindow::PressesNothing(const MSG& message) const {
    const bool key =
        message.message == WM_KEYDOWN || message.message == WM_KEYUP || message.message == WM_CHAR;
    const bool enterOrEscape = message.wParam == VK_RETURN || message.wParam == VK_ESCAPE;
    return key && enterOrEscape && IsWindow(window_) &&
           (message.hwnd == window_ || IsChild(window_, message.hwnd));
}

// With drawing off, so that the list is drawn once.
void MainWindow::ShowListRows(const std::vector<std::string>& rows) {
    const auto shownTop =
        static_cast<std::size_t>(std::max<LRESULT>(0, SendMessageA(list_, LB_GETTOPINDEX, 0, 0)));
    const ListRowsChange change = ChangeListRows(shownRows_, rows, shownTop);

    SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    for (std::size_t row = change.first + change.removed; row > change.first; --row) {
        SendMessageA(list_, LB_DELETESTRING, row - 1, 0);
    }
    SendMessageA(list_, LB_INITSTORAGE, change.inserted, 0);
    for (std::size_t row = change.first; row < change.first + change.inserted; ++row) {
        SendMessageW(list_, LB_INSERTSTRING, row,
                     reinterpret_cast<LPARAM>(Wide(rows[row]).c_str()));
    }
    SendMessageA(list_, LB_SETTOPINDEX, change.top, 0);
    SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
    shownRows_ = rows;
}

void MainWindow::Close() {
    DestroyWindow(window_);
}

void MainWindow::OnCommand(int id, int notification) {
    const Control* control = ControlWithId(id);
    if (control == nullptr) {
        return; // Enter and Escape arrive as IDOK and IDCANCEL: they press nothing
    }
    if (control->kind == ControlKind::PushButton && notification == BN_CLICKED) {
        Fire(control->name, WindowEvent::Click);
    } else if (control->kind == ControlKind::ListBox && notification == LBN_DBLCLK) {
        Fire(control->name, WindowEvent::DoubleClick);
    }
}

// COM carries the answer to the screen reader's process: it is set up on
// this thread at the first question, for as long as the window lasts.
LRESULT MainWindow::AccessibleObject(int control, WPARAM wParam, LPARAM lParam) {
    if (accessible_ == nullptr) {
        return 0; // the window is still being made: the system answers
    }
    if (!comSetUp_) {
        comSetUp_ = SUCCEEDED(SetUpComForThisThread());
    }
    return AnswerAccessibleObject(accessible_, control, wParam, lParam);
}

// As the click or double-click it stands for: only while the window takes
// input, and on a row only while the row is there.
void MainWindow::OnAccessibleAction(int index, int row) {
    if (index < 0 || index >= static_cast<int>(controls_.size()) || !IsWindowEnabled(window_)) {
        return;
    }
    const Control& control = *controls_[static_cast<std::size_t>(index)];
    switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::PictureBox:
        Fire(control.name, WindowEvent::Click);
        break;
    case ControlKind::ListBox:
        if (row > 0 && row <= SendMessageA(list_, LB_GETCOUNT, 0, 0)) {
            SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(row - 1), 0);
            Fire(control.name, WindowEvent::DoubleClick);
        }
        break;
    }
}

namespace {

// A box or prompt this thread shows with no owner: before the window is
// shown, the one thing of the program's on the screen.
HWND OwnerlessBox() {
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND shown, LPARAM found) -> BOOL {
            if (!IsWindowVisible(shown) || GetWindow(shown, GW_OWNER) != nullptr) {
                return TRUE;
            }
            *reinterpret_cast<HWND*>(found) = shown;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    return box;
}

// Hidden and shown again, a window is mapped anew: the window manager puts
// it in front and gives it the keys.
void MapAnew(HWND shown) {
    ShowWindow(shown, SW_HIDE);
    ShowWindow(shown, SW_SHOW);
}

} // namespace

void MainWindow::BringToFront() {
    if (!shown_) {
        // The window is not ready to take input until its start-up box is
        // answered: that box comes forward, and the window stays hidden.
        if (HWND box = OwnerlessBox(); box != nullptr) {
            if (UnderWine()) {
                MapAnew(box); // Wine asks the window manager for no activation
            }
            SetForegroundWindow(box);
        }
        return;
    }
    // Asked first: the restore makes the window itself the last active.
    HWND front = GetLastActivePopup(window_);
    if (IsIconic(window_)) {
        ShowWindow(window_, SW_RESTORE);
    } else if (UnderWine()) {
        // A window manager's minimise reaches Wine's side of the window
        // only: Wine does not pass it on to a window without a minimise
        // box, so the system takes the window for a shown one and will not
        // activate it. Mapped anew, it is in front; so is the prompt or box
        // it was asking, which the window manager minimised with it, or the
        // window would take no input.
        MapAnew(window_);
        if (front != window_) {
            MapAnew(front);
        }
    }
    SetForegroundWindow(front);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case AccessibleActionMessage:
        OnAccessibleAction(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_GETOBJECT:
        if (const LRESULT object = AccessibleObject(-1, wParam, lParam)) {
            return object;
        }
        return DefWindowProcW(window_, message, wParam, lParam);
    case WM_MOUSEMOVE:
        Fire(name_, WindowEvent::PointerMove);
        return 0;
    case FileChangeMessage:
        Fire(name_, WindowEvent::FileChange);
        return 0;
    case WM_DROPFILES:
        fileDrop_.Take(window_, reinterpret_cast<HDROP>(wParam),
                       [this] { Fire(name_, WindowEvent::FilesDropped); });
        return 0;
    case WM_ACTIVATE:
        // As a dialog does: the control that had the focus when the window
        // was left gets it back when the window is active again, after a
        // prompt, a message box or another program.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window_, focus)) {
                focusWhenLeft_ = focus;
            }
        } else {
            Fire(name_, WindowEvent::Activate);
        }
        return DefWindowProcW(window_, message, wParam, lParam);
    case WM_SETFOCUS:
        if (focusWhenLeft_ != nullptr && IsWindow(focusWhenLeft_)) {
            SetFocus(focusWhenLeft_);
        } else if (!controls_.empty()) {
            SetFocus(controls_.front()->handle);
        }
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // The window has one size at a DPI: a window manager that makes it
        // full screen or maximises it anyway (under Wine) moves it at most.
        // Wine leaves its own window at the size the manager gave until the
        // window is placed again from here.
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!(position->flags & SWP_NOSIZE) && frame_.cx > 0 &&
            (position->cx != frame_.cx || position->cy != frame_.cy)) {
            position->cx = frame_.cx;
            position->cy = frame_.cy;
            PostMessageW(window_, KeepSizeMessage, 0, 0);
        }
        return DefWindowProcW(window_, message, wParam, lParam);
    }
    case KeepSizeMessage:
        SetWindowPos(window_, nullptr, 0, 0, frame_.cx, frame_.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return 0;
    case WM_DPICHANGED: {
        // Moved to a screen of another DPI: laid out again, where Windows
        // suggests.
        LayOut(LOWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        // The close box, Alt+F4 or the system menu: the window stays while a
        // handler decides, and goes when it ends the program.
        if (Handles(events_, name_, WindowEvent::CloseRequest)) {
            Fire(name_, WindowEvent::CloseRequest);
        } else {
            DestroyWindow(window_);
        }
        return 0;
    case WM_DESTROY:
        // A window that was never shown ends no message loop, nor the box
        // that tells why it could not be made.
        if (shown_) {
            PostQuitMessage(0);
        }
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

// The dialog manager makes the focused button the default one, with its
// heavier frame, as Enter would press it; here Enter presses nothing, so a
// button never takes the default style nor says that it has it. Buttons
// report no pointer moves.
LRESULT MainWindow::ButtonProcedure(const Control& control, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
    if (message == BM_SETSTYLE && (wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        wParam = (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_PUSHBUTTON;
    }
    LRESULT result =
        CallWindowProcW(control.originalProcedure, control.handle, message, wParam, lParam);
    if (message == WM_GETDLGCODE && (result & DLGC_DEFPUSHBUTTON) != 0) {
        result = (result & ~DLGC_DEFPUSHBUTTON) | DLGC_UNDEFPUSHBUTTON;
    }
    return result;
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam); // before WM_NCCREATE
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::ControlProcedure(HWND handle, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    const auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    MainWindow* self = control->window;
    if (message == WM_GETOBJECT) {
        const auto at = std::find_if(self->controls_.begin(), self->controls_.end(),
                                     [&](const auto& c) { return c.get() == control; });
        if (const LRESULT object = self->AccessibleObject(
                static_cast<int>(at - self->controls_.begin()), wParam, lParam)) {
            return object;
        }
    }
    if (control->kind == ControlKind::PushButton) {
        return ButtonProcedure(*control, message, wParam, lParam);
    }
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: // the list's scroll bar is part of the list
        self->Fire(control->name, WindowEvent::PointerMove);
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (control->banner != nullptr && control->banner->OnMessage(message, wParam, lParam, result)) {
        return result;
    }
    return CallWindowProcW(control->originalProcedure, handle, message, wParam, lParam);
}
