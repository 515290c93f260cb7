/*
 * Answers screen readers and other accessibility clients for one window, its controls and the rows
 * of its list. AnswerAccessibleObject makes the element a request is for, and from there a client
 * walks to parents and children, each made anew when asked for. The elements keep no state of the
 * controls: names, focus, selection and places are read from the live window at each call, and
 * what they share is one read-only AccessibleTree. A child number passes through Child, which
 * checks it, and is then the element itself, a row, or a control that ForControl hands the call
 * to. Default actions are not run here but posted to the window as a message.
 */
#include "platform/win32/accessible_window.h"

#include "platform/win32/on_first_use.h"
#include "platform/win32/wide_path.h"

#include <atomic>
#include <oleacc.h>

namespace {

// The text goes by pointer and length, so an empty one is still given as a string. Under COM's
// rules the client that receives it frees it.
BSTR Text(const std::wstring& text) {
    return SysAllocStringLenOnFirstUse(text.data(), static_cast<UINT>(text.size()));
}

std::wstring WindowText(HWND window) {
    // One more than the reported length, for the closing null that GetWindowTextW writes. The
    // reported length may be larger than the text, so the number of characters really copied sets
    // the final size.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Rows count from 0 here, as list box messages count them, while child numbers count from 1:
// callers pass the child number less one. Text is asked for with the W form of the message, so
// that it arrives as UTF-16.
std::wstring RowText(HWND list, int row) {
    // The length is asked for first: it sizes the buffer, and for a row the list does not have it
    // is LB_ERR, which is answered with an empty text.
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                                                      reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

VARIANT Empty() {
    VARIANT none{};
    none.vt = VT_EMPTY; // as VariantInit leaves it
    return none;
}

// A plain number in a VARIANT: used for child numbers, and also for roles and states, which
// IAccessible hands back in the same form.
VARIANT ChildId(LONG id) {
    VARIANT child = Empty();
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// One element: the window itself or one of its controls; the rows of the
// list are its simple children, numbered from 1 as the system numbers them.
class AccessibleElement : public IAccessible {
public:
    // control is an index into the tree's controls, or -1 for the window itself. The shared tree
    // stays in memory as long as an element does, so a client may hold one after the window has
    // gone; Alive tells whether the window still exists.
    AccessibleElement(std::shared_ptr<const AccessibleTree> tree, int control)
        : tree_(std::move(tree)), control_(control) {}
    virtual ~AccessibleElement() = default;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three, and a client comparing IUnknown pointers sees one object.
        if (id == IID_IUnknown || id == IID_IDispatch || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is taken into a local, as no member may be read once the object has deleted
        // itself.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // IDispatch: no type information; clients call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        *parent = nullptr;
        if (!Alive()) {
            return E_FAIL;
        }
        // The window's element stands for its client area, so its parent is the system's own
        // object for the window as a whole. A control's parent is the window's element, made anew
        // with its first reference going to the client.
        if (control_ < 0) {
            return AccessibleObjectFromWindowOnFirstUse(
                tree_->window, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                reinterpret_cast<void**>(parent));
        }
        *parent = new AccessibleElement(tree_, -1);
        return S_OK;
    }
    // The window counts its controls and a list its rows; other controls have none. Child takes
    // this count as its upper limit, so a change here also changes which child numbers the other
    // methods accept.
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        *count = 0;
        if (!Alive()) {
            return E_FAIL;
        }
        if (control_ < 0) {
            *count = static_cast<long>(tree_->controls.size());
        } else if (IsList()) {
            *count = static_cast<long>(SendMessageA(Handle(), LB_GETCOUNT, 0, 0));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        *object = nullptr;
        // Neither the element itself (0) nor a bad number (-1) is a child that can be handed out.
        const LONG id = Child(child);
        if (id <= 0) {
            return E_INVALIDARG;
        }
        // Child numbers start at 1 and indexes at 0: child 2 is controls[1].
        if (control_ < 0) {
            *object = new AccessibleElement(tree_, id - 1);
            return S_OK;
        }
        return S_FALSE; // a row: a simple child of the list
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        *name = nullptr;
        const LONG id = Child(child);
        if (id < 0) {
            return E_INVALIDARG;
        }
        // Past this test a number above 0 can only be a row of the list, since a control without
        // rows has a child count of 0 and Child refuses such numbers for it.
        if (IsControlOfWindow(id)) {
            return ForControl(id, [&](AccessibleElement& control, VARIANT self) {
                return control.get_accName(self, name);
            });
        }
        if (id > 0) {
            *name = Text(RowText(Handle(), id - 1));
        } else if (control_ >= 0 && !Description().name.empty()) {
            *name = Text(Wide(Description().name));
        } else {
            *name = Text(WindowText(Handle()));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override {
        *value = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        *description = nullptr;
        // Only the window itself has a description. Child gives -1 once the window has gone, so
        // that case ends here too.
        if (control_ >= 0 || Child(child) != 0 || tree_->description.empty()) {
            return DISP_E_MEMBERNOTFOUND;
        }
        *description = Text(Wide(tree_->description));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        *role = Empty();
        const LONG id = Child(child);
        if (id < 0) {
            return E_INVALIDARG;
        }
        if (IsControlOfWindow(id)) {
            return ForControl(id, [&](AccessibleElement& control, VARIANT self) {
                return control.get_accRole(self, role);
            });
        }
        *role = ChildId(Role(id));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        *state = Empty();
        const LONG id = Child(child);
        if (id < 0) {
            return E_INVALIDARG;
        }
        if (IsControlOfWindow(id)) {
            return ForControl(id, [&](AccessibleElement& control, VARIANT self) {
                return control.get_accState(self, state);
            });
        }
        *state = ChildId(static_cast<LONG>(State(id)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        *help = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        *file = nullptr;
        *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        *shortcut = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        *focus = Empty();
        if (!Alive()) {
            return E_FAIL;
        }
        // GetFocus knows only the windows of the calling thread's input queue, so this answer
        // holds when the call runs on the window's own thread.
        HWND focused = GetFocus();
        if (control_ < 0) {
            for (std::size_t i = 0; i < tree_->controls.size(); ++i) {
                if (tree_->controls[i].handle == focused) {
                    focus->vt = VT_DISPATCH;
                    // The new element's first reference passes to the client along with the
                    // VARIANT.
                    focus->pdispVal = new AccessibleElement(tree_, static_cast<int>(i));
                    return S_OK;
                }
            }
            if (focused == tree_->window) {
                *focus = ChildId(CHILDID_SELF);
            }
        } else if (focused == Handle()) {
            // In a list the focus is on the caret's row: caret 2 is answered as child 3. With no
            // caret row, or in a control that is no list, the value is negative and the control
            // itself is the answer.
            const LRESULT caret = IsList() ? SendMessageA(Handle(), LB_GETCARETINDEX, 0, 0) : -1;
            *focus = ChildId(caret >= 0 ? static_cast<LONG>(caret) + 1 : CHILDID_SELF);
        }
        return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        *selection = Empty();
        // S_FALSE with an empty VARIANT means that nothing is selected; a window or a control that
        // is no list gives the same answer.
        if (!Alive() || !IsList()) {
            return S_FALSE;
        }
        const LRESULT row = SendMessageA(Handle(), LB_GETCURSEL, 0, 0);
        if (row == LB_ERR) {
            return S_FALSE;
        }
        *selection = ChildId(static_cast<LONG>(row) + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        *action = nullptr;
        const LONG id = Child(child);
        if (id < 0) {
            return E_INVALIDARG;
        }
        if (IsControlOfWindow(id)) {
            return ForControl(id, [&](AccessibleElement& control, VARIANT self) {
                return control.get_accDefaultAction(self, action);
            });
        }
        const wchar_t* name = DefaultAction(id);
        if (name == nullptr) {
            return DISP_E_MEMBERNOTFOUND;
        }
        *action = Text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        const LONG id = Child(child);
        if (IsControlOfWindow(id)) {
            return ForControl(id, [&](AccessibleElement& control, VARIANT self) {
                return control.accSelect(flags, self);
            });
        }
        // Calls naming a control of the window were passed on above, so what is refused here is a
        // bad number or the window itself.
        if (id < 0 || control_ < 0) {
            return E_INVALIDARG;
        }
        // The flags are bits and may come together: focus goes to the control as a whole, even
        // when a row is named, and the selection then moves to that row. Other flags are ignored.
        if ((flags & SELFLAG_TAKEFOCUS) != 0) {
            SetFocus(Handle());
        }
        if (id > 0 && (flags & SELFLAG_TAKESELECTION) != 0) {
            SendMessageA(Handle(), LB_SETCURSEL, static_cast<WPARAM>(id - 1), 0);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        *left = *top = *width = *height = 0;
        const LONG id = Child(child);
        if (id < 0) {
            return E_INVALIDARG;
        }
        if (IsControlOfWindow(id)) {
            return ForControl(id, [&](AccessibleElement& control, VARIANT self) {
                return control.accLocation(left, top, width, height, self);
            });
        }
        RECT area{};
        if (id > 0) {
            SendMessageA(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(id - 1),
                         reinterpret_cast<LPARAM>(&area));
            // LB_GETITEMRECT gives the row in the list's client coordinates, while clients expect
            // the screen's. The rectangle is mapped as two points, its top-left and bottom-right
            // corners.
            MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&area), 2);
        } else {
            GetWindowRect(Handle(), &area);
        }
        *left = area.left;
        *top = area.top;
        *width = area.right - area.left;
        *height = area.bottom - area.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
        *end = Empty();
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        *hit = Empty();
        if (!Alive()) {
            return E_FAIL;
        }
        const POINT at{x, y};
        RECT area{};
        GetWindowRect(Handle(), &area);
        // Outside the element the answer stays empty. Inside it, the element itself is the answer
        // unless a control or a row is found at the point.
        if (!PtInRect(&area, at)) {
            return S_FALSE;
        }
        *hit = ChildId(CHILDID_SELF);
        if (control_ < 0) {
            for (std::size_t i = 0; i < tree_->controls.size(); ++i) {
                GetWindowRect(tree_->controls[i].handle, &area);
                if (PtInRect(&area, at)) {
                    hit->vt = VT_DISPATCH;
                    hit->pdispVal = new AccessibleElement(tree_, static_cast<int>(i));
                }
            }
        } else if (IsList()) {
            POINT inside = at;
            // LB_ITEMFROMPOINT takes client coordinates. Its high word is not 0 when the point is
            // outside the client area, such as on the border, and the list itself then remains the
            // answer; otherwise the low word is the row, counted from 0.
            ScreenToClient(Handle(), &inside);
            const LRESULT found =
                SendMessageA(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(inside.x, inside.y));
            if (HIWORD(found) == 0) {
                *hit = ChildId(static_cast<LONG>(LOWORD(found)) + 1);
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const LONG id = Child(child);
        if (id < 0) {
            return E_INVALIDARG;
        }
        if (IsControlOfWindow(id)) {
            return ForControl(id, [&](AccessibleElement& control, VARIANT self) {
                return control.accDoDefaultAction(self);
            });
        }
        // The window itself and the list as a whole have no action, so the message below always
        // carries a control's index, never -1.
        if (DefaultAction(id) == nullptr) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (!IsWindowEnabled(tree_->window)) {
            return E_FAIL; // a box is open over the window: it takes no input now
        }
        // Posted, not sent: the client gets its answer without waiting for the action, which may
        // open a box. wParam is the control's index and lParam the child number, 0 for the control
        // itself; the third row of control 0 is posted as 0 and 3.
        PostMessageA(tree_->window, tree_->actionMessage, static_cast<WPARAM>(control_), id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // The window's children are whole objects; a call on the window that
    // names one is that child's own.
    bool IsControlOfWindow(LONG id) const { return control_ < 0 && id > 0; }
    // Makes the control's element for this one call and repeats the call on it with CHILDID_SELF.
    // Child 2 of the window becomes controls[1] asked about itself. The Release ends the element
    // unless the call took a reference of its own.
    template <typename Call> HRESULT ForControl(LONG id, Call call) {
        auto* control = new AccessibleElement(tree_, static_cast<int>(id) - 1);
        const HRESULT result = call(*control, ChildId(CHILDID_SELF));
        control->Release();
        return result;
    }

    bool Alive() const { return IsWindow(tree_->window) != FALSE; }
    // Only for a control: with control_ at -1 the index would lie outside the controls, so callers
    // test control_ first.
    const AccessibleTree::Control& Description() const {
        return tree_->controls[static_cast<std::size_t>(control_)];
    }
    HWND Handle() const { return control_ < 0 ? tree_->window : Description().handle; }
    bool IsList() const { return control_ >= 0 && Description().kind == ControlKind::ListBox; }

    // The element itself (0), a row of the list (from 1), or none (-1).
    LONG Child(const VARIANT& child) const {
        // The window is checked here for the methods that take a child number, so -1 covers a
        // window that has gone as well as a number of the wrong type or below 0.
        if (!Alive() || child.vt != VT_I4 || child.lVal < 0) {
            return -1;
        }
        if (child.lVal == CHILDID_SELF) {
            return 0;
        }
        long count = 0;
        // The interface declares the count method without const, but it only reads. In a list of 3
        // rows, 3 is accepted and 4 gives -1; a button has count 0 and accepts only itself.
        const_cast<AccessibleElement*>(this)->get_accChildCount(&count);
        return child.lVal <= count ? child.lVal : -1;
    }

    // Expects a number that Child has accepted and that is not a control of the window, as State
    // and DefaultAction do; a number above 0 is therefore taken as a list row with no further
    // test.
    LONG Role(LONG id) const {
        if (id > 0) {
            return ROLE_SYSTEM_LISTITEM;
        }
        if (control_ < 0) {
            return ROLE_SYSTEM_WINDOW;
        }
        switch (Description().kind) {
        case ControlKind::PushButton:
            return ROLE_SYSTEM_PUSHBUTTON;
        case ControlKind::ListBox:
            return ROLE_SYSTEM_LIST;
        case ControlKind::PictureBox:
            return ROLE_SYSTEM_LINK;
        }
        return ROLE_SYSTEM_CLIENT;
    }

    DWORD State(LONG id) const {
        if (id > 0) {
            DWORD state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
            // With nothing selected the list answers LB_ERR, which is -1 and never equals a row's
            // index, so no row is marked.
            if (SendMessageA(Handle(), LB_GETCURSEL, 0, 0) == id - 1) {
                state |= STATE_SYSTEM_SELECTED;
            }
            // The caret's row counts as focused only while the list has the focus; the list keeps
            // its caret row when the focus is elsewhere.
            if (GetFocus() == Handle() &&
                SendMessageA(Handle(), LB_GETCARETINDEX, 0, 0) == id - 1) {
                state |= STATE_SYSTEM_FOCUSED;
            }
            return state;
        }
        DWORD state = STATE_SYSTEM_FOCUSABLE;
        if (!IsWindowVisible(Handle())) {
            state |= STATE_SYSTEM_INVISIBLE;
        }
        if (GetFocus() == Handle()) {
            state |= STATE_SYSTEM_FOCUSED;
        }
        if (control_ >= 0 && Description().kind == ControlKind::PictureBox) {
            state |= STATE_SYSTEM_LINKED;
        }
        return state;
    }

    // What a double-click or a press does, named as Windows names it.
    const wchar_t* DefaultAction(LONG id) const {
        if (id > 0) {
            return L"Open";
        }
        if (control_ < 0) {
            return nullptr;
        }
        switch (Description().kind) {
        case ControlKind::PushButton:
            return L"Press";
        case ControlKind::PictureBox:
            return L"Jump";
        // The rows carry the list's action; the list as a whole has none.
        case ControlKind::ListBox:
            break;
        }
        return nullptr;
    }

    std::shared_ptr<const AccessibleTree> tree_;
    int control_;
    // Starts at 1: whoever makes an element owns that reference and either hands it to the client
    // or releases it.
    std::atomic<ULONG> references_{1};
};

} // namespace

LRESULT AnswerAccessibleObject(const std::shared_ptr<const AccessibleTree>& tree, int control,
                               WPARAM wParam, LPARAM lParam) {
    // Only the low 32 bits are compared: OBJID_CLIENT is a negative number, and in a 64-bit
    // program lParam may hold it with or without its sign extended. Requests for other objects get
    // 0, which means no object is given.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) {
        return 0;
    }
    auto* element = new AccessibleElement(tree, control);
    const LRESULT answer = LresultFromObjectOnFirstUse(__uuidof(IAccessible), wParam, element);
    // Gives up this function's own reference once the answer is made; the element lives on only
    // through references taken for the client.
    element->Release();
    return answer;
}
