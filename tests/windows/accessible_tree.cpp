// Reads Tarnwell's window as a screen reader does, from a process of its
// own, through MSAA.
//   accessible_tree            one line per element: role|name|default action
//                              (the window, then its controls and the rows)
//   accessible_tree do NAME    does the default action of the element of that name
//   accessible_tree message    prints the text of the open box titled Tarnwell
//                              and closes it
//   accessible_tree description  prints the window's description
#include <cstdio>
#include <oleacc.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Takes ownership of the string and frees it, so a caller must not use it afterwards; null gives
// an empty string.
std::string Utf8(BSTR text) {
    if (text == nullptr) {
        return {};
    }
    // A length of -1 makes the count include the closing null, which the resize below drops: "Add"
    // gives 4 bytes, then 3.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    SysFreeString(text);
    return bytes;
}

VARIANT Id(LONG id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// An element with an accessible object of its own is that object with CHILDID_SELF; a simple one
// is its parent's object with its child number. Calls need both parts.
struct Element {
    IAccessible* object;
    LONG id;
};

std::string Name(const Element& e) {
    BSTR name = nullptr;
    e.object->get_accName(Id(e.id), &name);
    return Utf8(name);
}

// The role stays "?" when the object gives none as a number, and a missing name or action leaves
// its field empty, so a line still has both bars.
std::string Line(const Element& e) {
    VARIANT role;
    VariantInit(&role);
    char roleText[64] = "?";
    if (SUCCEEDED(e.object->get_accRole(Id(e.id), &role)) && role.vt == VT_I4) {
        GetRoleTextA(static_cast<DWORD>(role.lVal), roleText, sizeof roleText);
    }
    BSTR action = nullptr;
    e.object->get_accDefaultAction(Id(e.id), &action);
    return std::string(roleText) + "|" + Name(e) + "|" + Utf8(action);
}

// The element and everything below it, depth first.
void Collect(IAccessible* object, std::vector<Element>& into) {
    into.push_back({object, CHILDID_SELF});
    long count = 0;
    object->get_accChildCount(&count);
    // Child numbers start at 1, since 0 is CHILDID_SELF.
    for (long i = 1; i <= count; ++i) {
        IDispatch* child = nullptr;
        // Compares with S_OK because S_FALSE, the answer for a child with no object of its own,
        // also counts as success.
        if (object->get_accChild(Id(i), &child) == S_OK && child != nullptr) {
            IAccessible* accessible = nullptr;
            if (SUCCEEDED(child->QueryInterface(__uuidof(IAccessible),
                                                reinterpret_cast<void**>(&accessible)))) {
                // The reference from QueryInterface is kept, since the list goes on using the
                // pointer after this returns; only the IDispatch is released.
                Collect(accessible, into);
            }
            child->Release();
        } else {
            into.push_back({object, i});
        }
    }
}

// Looks up to 400 times, 25 ms apart, so it waits about ten seconds for the box before failing.
int Message() {
    for (int waited = 0; waited < 400; ++waited) {
        if (HWND box = FindWindowA("#32770", "Tarnwell")) {
            char text[512] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            std::printf("%s\n", text);
            // Posted, not sent, so this returns without waiting for the box to close; the text has
            // been read by then.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(25);
    }
    std::fprintf(stderr, "no box titled Tarnwell\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Handled first because it needs neither COM nor the main window.
    if (argc == 2 && std::string(argv[1]) == "message") {
        return Message();
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND window = nullptr;
    for (int waited = 0; waited < 400 && window == nullptr; ++waited) {
        window = FindWindowA("TarnwellMainWindow", nullptr);
        Sleep(window == nullptr ? 25 : 0);
    }
    IAccessible* root = nullptr;
    // Asks for the client area, which leaves the window's frame and title bar out of the tree.
    const HRESULT got =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&root));
    if (FAILED(got) || root == nullptr) {
        std::fprintf(stderr, "no accessible object for the window: 0x%lx\n",
                     static_cast<unsigned long>(got));
        return 1;
    }
    if (argc == 2 && std::string(argv[1]) == "description") {
        BSTR description = nullptr;
        root->get_accDescription(Id(CHILDID_SELF), &description);
        std::printf("%s\n", Utf8(description).c_str());
        return 0;
    }
    std::vector<Element> elements;
    Collect(root, elements);
    if (argc == 3 && std::string(argv[1]) == "do") {
        // The first match in depth-first order wins, so an element sharing its name with an
        // earlier one is not reached. The exit code is 0 only if the action succeeded.
        for (const Element& e : elements) {
            if (Name(e) == argv[2]) {
                const HRESULT done = e.object->accDoDefaultAction(Id(e.id));
                std::printf("%s\n", SUCCEEDED(done) ? "done" : "refused");
                return SUCCEEDED(done) ? 0 : 1;
            }
        }
        std::fprintf(stderr, "no element named %s\n", argv[2]);
        return 1;
    }
    for (const Element& e : elements) {
        std::printf("%s\n", Line(e).c_str());
    }
    return 0;
}
